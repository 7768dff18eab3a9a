// The library's own translation unit: the exported functions come from the static code linked in whole.
