// The players a match is played between, named on the command line:
//   1 .. 9      an exact level: the game's own search, one thread
//   fsf         Fairy-Stockfish over UCI at the match's time a move
//   fsf:MS      ... at MS milliseconds a move
//   fsf:dN      ... searching to depth N
//   master      the master search, one thread, at the match's time a move
//   master:MS   ... at MS milliseconds a move
//   master:dN   ... searching to depth N
#pragma once

#include <memory>
#include <string>

#include "player.h"

enum class PlayerKind { kExact, kFairyStockfish, kMaster };

struct PlayerSpec {
  PlayerKind kind = PlayerKind::kExact;
  int level = 0;       // an exact level
  int movetimeMs = 0;  // Fairy-Stockfish, the master: 0 for the match's time a move
  int depth = 0;       // Fairy-Stockfish, the master: a fixed depth instead of a time
};

// What every player of a match shares.
struct PlayerSettings {
  bool zorper = false;
  int rows = 5;
  int movetimeMs = 1000;
  std::string fsfPath = "/usr/games/fairy-stockfish";
  int fsfHashMb = 64;
};

// A player named by a spec, at no level of the game's: what the engines'
// players have in common.
class SpecPlayer : public Player {
 public:
  SpecPlayer(const PlayerSpec& spec, const PlayerSettings& settings) : spec_(spec), settings_(settings) {}
  std::string Name() const override;
  int RecordLevel() const override { return 0; }

 protected:
  // The time a move, in milliseconds: the spec's, or the match's.
  int MovetimeMs() const { return spec_.movetimeMs > 0 ? spec_.movetimeMs : settings_.movetimeMs; }
  PlayerSpec spec_;
  PlayerSettings settings_;
};

// False, with why, when `text` names no player.
bool ParsePlayerSpec(const std::string& text, PlayerSpec& spec, std::string& why);
// False, with why, when the player cannot play these games (Fairy-Stockfish
// cannot play ZORPER, or is not found at its path).
bool PlayerCanPlay(const PlayerSpec& spec, const PlayerSettings& settings, std::string& why);
std::string PlayerName(const PlayerSpec& spec, const PlayerSettings& settings);
std::unique_ptr<Player> MakePlayer(const PlayerSpec& spec, const PlayerSettings& settings);
