/* The formats libxmp's core player knows in the browser build: the MOD files the kit takes (it
 * checks their tag itself before libxmp sees them), with the two loaders the native libxmp
 * plays them with: ProTracker's, and Startrekker's for "FLT4". This stands in for libxmp's own
 * list of every loader, and adds the two helpers of those loaders that the core player leaves
 * out. */
#include <stddef.h>
#include <string.h>

#include "format.h"
#include "loader.h"

extern const struct format_loader libxmp_loader_mod;
extern const struct format_loader libxmp_loader_flt;

/* In the order of libxmp's own list. */
const struct format_loader* const format_loaders[] = {&libxmp_loader_mod, &libxmp_loader_flt, NULL};

const char* const* format_list(void) {
  static const char* names[3];
  names[0] = libxmp_loader_mod.name;
  names[1] = libxmp_loader_flt.name;
  return names;
}

/* Names of sample files to load from beside a sample-less song: the page keeps no files beside
 * its song, so there are none to load. */
int libxmp_copy_name_for_fopen(char* dest, const char* name, int n) {
  (void)dest;
  (void)name;
  (void)n;
  return -1;
}

/* Noisetracker (and Startrekker, which reads its patterns so) had no effects 7 (tremolo), 8,
 * 9 (sample offset) or E (extended): an event with one of them is read as the same event with no
 * effect at all. */
void libxmp_decode_noisetracker_event(struct xmp_event* event, uint8* mod_event) {
  uint8 plain[4];
  const int effect = mod_event[2] & 0x0f;

  memcpy(plain, mod_event, 4);
  if ((effect >= 0x07 && effect <= 0x09) || effect == 0x0e) {
    plain[2] &= 0xf0;
    plain[3] = 0;
  }
  libxmp_decode_protracker_event(event, plain);
}
