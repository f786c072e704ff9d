#pragma once
// The developer option "-LOG_LATENCY 1": how long starting takes and how fast a key shows.
//
// While it is on, the log gets a line for each step of the start (the engine's initialisation,
// each step of the game's loading sequence and each loading frame it draws), one for the first
// frame the program shows, one for the first frame shown after each new deal of the card
// table, and one for every key press: from the moment the main loop takes it off the message
// queue to the moment the buffer swap returns that shows the first frame drawn after the game
// handled it (the input devices hand a key over at most every 10 ms, so the handling may come
// a little later than the message; the line says when). Times come from the steady clock; the
// start is the program's static initialisation, the first code of ours that runs.
//
// The engine turns it on from the command line; the loop notes keys and swaps, the game notes
// its loading steps and deals. Everything is a no-op while it is off.

#include <string>

namespace Lanthorn {

namespace LatencyLog {

// Turns the log on or off (off at start).
void setEnabled(bool on);
bool isEnabled();

// Milliseconds since the program started.
double millisecondsSinceStart();

// A step of the start has ended: its name, its time since the previous step (or the start).
void noteStep(const std::wstring& name);
// A key press was taken off the message queue now.
void noteKeyTaken();
// The input devices handed the oldest waiting key press to the game now.
void noteKeyHandled();
// A new deal lies on the table: the next frame shown is the first of that table.
void noteDeal();
// What the frame being drawn draws again ("whole", or its areas); the next key line tells it.
void noteFramePart(const std::wstring& what);
// A buffer swap has returned: logs the first frame, the first frame of a new deal and the
// keys waiting for their frame.
void noteFrameShown();

} // namespace LatencyLog

} // namespace Lanthorn
