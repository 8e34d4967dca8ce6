// velkris-engine's position reader, through its perft command: a file the
// tool accepts is a position the engine can walk two plies deep without an
// internal failure, and the walk leaves the root position as it found it.
// Anything else is refused with a usage error.
#include <cstdio>
#include <cstring>

#include "../tools/velkris-engine/command.h"
#include "fuzz_support.h"
#include "platform/halt.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "shell/files.h"

namespace {

// The root's piece lists and counts agree with its board.
void CheckRoot() {
  for (int side = WHITE; side <= BLACK; ++side) {
    int onBoard = 0, kings = 0;
    for (int r = 1; r <= boardRows; ++r)
      for (int c = 1; c <= boardCols; ++c) {
        const int code = LevelBoard[1][r][c];
        if (IsOwnPiece(side, code)) {
          ++onBoard;
          if (KindOf(code) == KING) ++kings;
        }
      }
    const BlocList& bloc = Bloc[1][side];
    FUZZ_CHECK(bloc.count == onBoard && LevelBoard[1][0][side] == onBoard);
    for (int k = 1; k <= bloc.count; ++k) {
      const BlocEntry& e = bloc.entry[k];
      FUZZ_CHECK(OnBoard(e.row, e.col) && IsOwnPiece(side, LevelBoard[1][e.row][e.col]));
    }
    FUZZ_CHECK(KingPresent[1][side] == (kings > 0));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterWorkDir();
  // The command prints its counts; nobody reads them here.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) fuzz::Fail("no /dev/null");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::PutFile(kSavedGameFile, data, size);
  const Args args = {"2", "--position", kSavedGameFile};
  try {
    FUZZ_CHECK(PerftCommand(args) == 0);
  } catch (const UsageError&) {
    // Refused: then the game would not resume it either.
    FUZZ_CHECK(!TransferSavedGameFile(Transfer::kLoad, kSavedGameFile));
    return 0;
  } catch (const FatalStop&) {
    fuzz::Fail("a position the tool accepted stopped the engine");
  }
  FUZZ_CHECK(resumedGame);
  BoardArray root;
  std::memcpy(root, LevelBoard[1], sizeof root);
  CheckRoot();
  // The board the file gave, after the walk.
  for (int r = 1; r <= boardRows; ++r)
    for (int c = 1; c <= boardCols; ++c) FUZZ_CHECK(root[r][c] == GameBoard[r][c]);
  return 0;
}
