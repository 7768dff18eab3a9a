// The library's own translation unit: the exported functions come from the engine's static code,
// linked in whole.
