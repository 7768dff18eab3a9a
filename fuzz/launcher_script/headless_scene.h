// The headless screen and fake clock under the script harness, apart from the shell's headers.
#pragma once

// Starts the in-memory screen on the fake clock, makes the stopwatches' timers message-loop timers
// and has the form layer's boxes answered with their cancel button.
void StartHeadlessScene();
// What the user and the clock do after a procedure: frames, a move, a press held for a while, a
// release elsewhere, a right click.
void PlayUserAndClock();
// Destroys what the script left (released windows, forms).
void EndHeadlessScene();
