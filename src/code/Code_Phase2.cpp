/*
 * Turns the phase-one token list into a resolved list of the same length. Each token keeps its
 * kind and position; names, numbers and strings get a new kind plus an id or a value. The first
 * unknown function stops the pass with a compile error.
 */
#include "code/Code_Phase2.h"

#include <string>

#include "code/Code_Constant.h"
#include "code/Code_Error_Compile.h"
#include "code/Code_Function.h"
#include "code/Variable_Class.h"

bool ResolveNames(const CCode* owner, const RTokenList1& tokens, RTokenList2& out) {
  out.clear();
  // There is one output token for each input token, so a name and its following ( stay next to
  // each other; the parser's Call relies on this when it skips both.
  out.resize(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const RToken1& in = tokens[i];
    RToken2& token = out[i];
    token.kind = in.kind;
    token.position = in.position;
    switch (in.kind) {
      case TOKEN_NAME: {
        // The token list ends with the end token, so a name is never last.
        if (tokens[i + 1].kind == TOKEN_OPEN) {
          int id = 0;
          if (!FindFunction(in.text, id)) {
            std::string message = "Unknown function or script: ";
            message += in.text;
            CompileError(owner, in.position, message);
            return false;
          }
          token.kind = TOKEN_FUNCTION;
          token.id = id;
        } else if (FindConstant(in.text, token.value)) {
          token.kind = TOKEN_CONSTANT;
        } else {
          token.kind = TOKEN_VARIABLE;
          token.id = VariableIdOf(in.text);
        }
        break;
      }
      case TOKEN_NUMBER:
        token.kind = TOKEN_CONSTANT;
        token.value.SetReal(NumberTokenValue(in.text));
        break;
      case TOKEN_STRING:
        token.kind = TOKEN_CONSTANT;
        token.value.SetString(RString(in.text));
        break;
      default:
        break;
    }
  }
  return true;
}
