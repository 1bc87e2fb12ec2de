# Writes the page's service worker for this build: the version of the release and each file's
# SHA-256, so that a changed file makes a new release the browser installs whole.
#   cmake -DSOURCE=service-worker.js -DSITE=folder -DFILES="a;b;..." -P release_service_worker.cmake
set(files_text "")
set(all_hashes "")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND files_text "\n  '${file}': '${hash}',")
  string(APPEND all_hashes "${file} ${hash}\n")
endforeach()
string(SHA256 version "${all_hashes}")
string(SUBSTRING ${version} 0 16 VERSION)
set(FILES "${files_text}\n")
configure_file(${SOURCE} ${SITE}/service-worker.js @ONLY)
