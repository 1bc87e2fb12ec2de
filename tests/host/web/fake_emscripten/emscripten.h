#pragma once
// Just enough of emscripten's header for the page's program to build natively: its exports are
// plain C functions, its calls into the worker's script are functions that fake_worker.cpp
// defines, and its sleeps hand the thread to the fake worker's event loop.
#define EMSCRIPTEN_KEEPALIVE
#define EM_JS(ret, name, params, ...) extern "C" ret name params

extern "C" double emscripten_get_now();
extern "C" void emscripten_sleep(unsigned ms);
