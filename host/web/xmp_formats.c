/* The formats libxmp's core player knows in the browser build: the ProTracker loader alone, since
 * the kit takes MOD files only (it checks their tag itself before libxmp sees them). This stands
 * in for libxmp's own list of every loader, and adds the two helpers of the MOD loader that the
 * core player leaves out. */
#include <stddef.h>

#include "format.h"
#include "loader.h"

extern const struct format_loader libxmp_loader_mod;

const struct format_loader *const format_loaders[] = {&libxmp_loader_mod, NULL};

const char *const *format_list(void)
{
	static const char *names[2];
	names[0] = libxmp_loader_mod.name;
	return names;
}

/* Names of sample files to load from beside a sample-less song: the page keeps no files beside
 * its song, so there are none to load. */
int libxmp_copy_name_for_fopen(char *dest, const char *name, int n)
{
	(void)dest;
	(void)name;
	(void)n;
	return -1;
}

/* Noisetracker had no effects 7 (tremolo), 8, 9 (sample offset) or E (extended): they are read
 * as no effect. The kit marks every song as ProTracker's, so libxmp never asks for this one. */
void libxmp_decode_noisetracker_event(struct xmp_event *event, uint8 *mod_event)
{
	libxmp_decode_protracker_event(event, mod_event);
	if ((event->fxt >= 0x07 && event->fxt <= 0x09) || event->fxt == 0x0e) {
		event->fxt = 0;
		event->fxp = 0;
	}
}
