# The offline recorder (included from host/CMakeLists.txt): PNG frames, WAV and video via ffmpeg.
# The entry, host::Record in record.cpp, stays in the host library; it runs the program through
# what is here. StopSignals, here for the recorder, serves the window too.
add_library(host_record STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ffmpeg_pipe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_writes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_frame_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation_length.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stop_signals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wav_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wav_writer.cpp)
target_include_directories(host_record PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(host_record PUBLIC demo music platform PNG::PNG)
vilkuset_warnings(host_record)

target_link_libraries(host PUBLIC host_record)
