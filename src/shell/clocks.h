// Counters, clocks, the match score and the end of a game.
#pragma once

#include <string>
#include <string_view>

constexpr double kNextGameWait = 600;  // seconds before the next game starts

void ClockTick();
void ShowClock();
void ShowGameClock();
void ShowSideTimes();
void ShowTurnHeader();
void ShowMatchLine();

// The time of day as HH:MM:SS, rounded to the nearest second (23:59:59.50
// shows 00:00:00).
std::string ClockText(double timeOfDay);
// The result line of the game that just ended.
std::string ResultText();
// Announces and records the result, then waits for the next game; returns
// when the next game is to start.
void FinishGame();
void WaitForNextGame();

// Column at which text appears centred on the 80-column line.
int Centre(std::string_view text);
