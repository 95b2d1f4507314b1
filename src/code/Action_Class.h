// Actions in the language: resolving an action's function, compiling its
// code and argument texts, and running an action list (blocks, questions with
// else, repeat, exit, applies-to for the other instance or every instance of
// an object). The stored form of actions is the game data's.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "code/Code_Function.h"
#include "code/Variable_Value.h"
#include "data/Action_Record.h"

class CCode;
class CInstance;
class CStream;

// What an action compiles into.
class CActionCode final : public CActionProgram {
 public:
  CActionCode();
  ~CActionCode() override;

  std::unique_ptr<CCode> code;  // the compiled program of a code action
  std::array<RValue, kMaxActionArguments> argument_values;  // fixed values
  std::array<std::unique_ptr<CCode>, kMaxActionArguments> argument_codes;
};

// Reads one stored action and resolves its function name. A record that
// cannot be read (another version than 440, a bad count) fails. An unknown
// function name of a function action is reported in a message box; loading
// goes on.
bool ReadAction(CStream& stream, CAction& action);
// Reads a stored action list (version 400, count, actions) in place of the
// event's actions, resolving each function name.
bool ReadEvent(CStream& stream, CEvent& event);

// The time-lines and objects sections, their action lists read with
// ReadEvent.
bool LoadTimeLineActions(CStream& stream);
bool LoadObjectActions(CStream& stream);
// Compiles the actions of every time line (error context: time line, step,
// action) or every object (object, event, action) in index order; stops at
// the first failure.
bool CompileAllTimeLines();
bool CompileAllObjects();

// Compiles one action: variable and code actions become code, the code and
// the argument expressions are compiled, constant arguments are evaluated
// once. A compile failure raises a fatal error naming the action.
bool CompileAction(CAction& action);
// Compiles each action in order, with the action's number in the error
// context; stops at the first failure.
bool CompileEvent(CEvent& event);

// Runs the whole list for self and other. The caller sets the object (or
// time line) and event part of the error context; the action part is set
// here.
void RunActionList(CInstance* self, CInstance* other, CEvent& event);

// Compiles and runs the stored library initialisation texts, each for a fresh
// temporary instance. Run at every game start before the first room.
void RunLibraryInitCode();
