#!/usr/bin/env python3
"""Resizes the largest mapped top-level X window from outside, as the desktop's window manager or a
user's tool does: x_resize.py WIDTH HEIGHT (the display from $DISPLAY). Prints the window's old and
new size; exit 1 when there is no display or no mapped window."""
import ctypes
import ctypes.util
import sys
from ctypes import POINTER, Structure, byref, c_char_p, c_int, c_long, c_uint, c_ulong, c_void_p


class WindowAttributes(Structure):
    _fields_ = [("x", c_int), ("y", c_int), ("width", c_int), ("height", c_int), ("border_width", c_int),
                ("depth", c_int), ("visual", c_void_p), ("root", c_ulong), ("class_", c_int),
                ("bit_gravity", c_int), ("win_gravity", c_int), ("backing_store", c_int),
                ("backing_planes", c_ulong), ("backing_pixel", c_ulong), ("save_under", c_int),
                ("colormap", c_ulong), ("map_installed", c_int), ("map_state", c_int),
                ("all_event_masks", c_long), ("your_event_mask", c_long), ("do_not_propagate_mask", c_long),
                ("override_redirect", c_int), ("screen", c_void_p)]


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = c_void_p
    x.XOpenDisplay.argtypes = [c_char_p]
    x.XDefaultRootWindow.restype = c_ulong
    x.XDefaultRootWindow.argtypes = [c_void_p]
    x.XQueryTree.argtypes = [c_void_p, c_ulong, POINTER(c_ulong), POINTER(c_ulong), POINTER(POINTER(c_ulong)),
                             POINTER(c_uint)]
    x.XGetWindowAttributes.argtypes = [c_void_p, c_ulong, POINTER(WindowAttributes)]
    x.XResizeWindow.argtypes = [c_void_p, c_ulong, c_uint, c_uint]
    x.XSync.argtypes = [c_void_p, c_int]
    display = x.XOpenDisplay(None)
    if not display:
        print("x_resize: no display", file=sys.stderr)
        return 1
    root, parent = c_ulong(), c_ulong()
    children, count = POINTER(c_ulong)(), c_uint()
    x.XQueryTree(display, x.XDefaultRootWindow(display), byref(root), byref(parent), byref(children), byref(count))
    best, best_area, best_size = None, 0, None
    for i in range(count.value):
        attributes = WindowAttributes()
        if not x.XGetWindowAttributes(display, children[i], byref(attributes)):
            continue
        area = attributes.width * attributes.height
        if attributes.map_state == 2 and area > best_area:  # IsViewable
            best, best_area, best_size = children[i], area, (attributes.width, attributes.height)
    if best is None:
        print("x_resize: no mapped window", file=sys.stderr)
        return 1
    x.XResizeWindow(display, best, width, height)
    x.XSync(display, 0)
    print("%dx%d -> %dx%d" % (best_size[0], best_size[1], width, height))
    return 0


if __name__ == "__main__":
    sys.exit(main())
