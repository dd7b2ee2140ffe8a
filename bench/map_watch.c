/* Launch to mapped: starts a command and prints the milliseconds until the
 * X server maps a top-level window with the given title, seen as a MapNotify
 * on the root window (no polling), then ends the command.
 *   map_watch TITLE COMMAND [ARGUMENT...] */
#define _GNU_SOURCE
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

/* Milliseconds on the monotonic clock, which wall-clock changes do not move; only the difference
   of two readings means anything. */
static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

/* Waits for the server's reply. The 0 lets the server create a name it does not know yet; a failed
   request gives XCB_NONE. */
static xcb_atom_t atom(xcb_connection_t* x, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t value = reply ? reply->atom : XCB_NONE;
    free(reply);
    return value;
}

/* Matches the whole title byte for byte. A window already gone yields no reply and counts as no
   match. */
static int titled(xcb_connection_t* x, xcb_window_t window, xcb_atom_t name, xcb_atom_t utf8,
                  const char* title) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, name, utf8, 0, 1024), NULL);
    int matches = reply && xcb_get_property_value_length(reply) == (int)strlen(title) &&
                  memcmp(xcb_get_property_value(reply), title, strlen(title)) == 0;
    free(reply);
    return matches;
}

int main(int argc, char** argv) {
    if (argc < 3) return fputs("usage: map_watch TITLE COMMAND [ARGUMENT...]\n", stderr), 2;
    xcb_connection_t* x = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(x)) return fputs("map_watch: no X display\n", stderr), 1;
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_atom_t netName = atom(x, "_NET_WM_NAME"), utf8 = atom(x, "UTF8_STRING");
    /* The event selection must reach the server before the child starts, or an early map could be
       missed. */
    xcb_flush(x);

    /* Read before the fork, so process creation and exec count towards the result. */
    double start = now();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    xcb_generic_event_t* event;
    while ((event = xcb_wait_for_event(x))) {
        /* The top bit marks events sent by another client: 0x93 & 0x7f is 0x13, still a MapNotify. */
        int mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        xcb_window_t window = mapped ? ((xcb_map_notify_event_t*)event)->window : 0;
        /* Taken before the title query, whose round trip would otherwise be added. */
        double at = now();
        free(event);
        if (mapped && titled(x, window, netName, utf8, argv[1])) {
            printf("%.1f\n", at - start);
            break;
        }
    }
    /* Also reached when the connection breaks, with nothing printed. */
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    xcb_disconnect(x);
    return 0;
}
