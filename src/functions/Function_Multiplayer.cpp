// The multiplayer functions: connections, sessions, players, shared data and
// messages between Encore players (network/Network_Play.h). None reports an
// error: a failure is a false or 0 result, or an empty string. IPX, modem
// and serial connections answer false, as on a machine without them.
#include "code/Code_Arguments.h"
#include "code/Code_Function.h"
#include "functions/Function_Families.h"
#include "network/Network_Play.h"

namespace {

#define MPLAY_HANDLER(name) void name(CInstance*, CInstance*, int, RValue& result, RValue* args)

// Booleans reach the game as reals, 1 for true and 0 for false, so a script can test them or do
// arithmetic on them like any other number.
void SetBool(RValue& result, bool value) { result = RValue::Real(value ? 1.0 : 0.0); }
void SetReal(RValue& result, double value) { result = RValue::Real(value); }

// Serves every connection kind this runner lacks. It is registered below for ipx, modem and serial
// with 0, 2 and 5 arguments, ignores whatever it is given and always answers 0.
MPLAY_HANDLER(F_InitUnavailable) {
  (void)args;
  SetBool(result, false);
}
// The address text is handed on as a string, and the layer's success becomes 1 or 0.
MPLAY_HANDLER(F_InitTcpip) { SetBool(result, MplayInitTcpip(ArgString(args[0]))); }
MPLAY_HANDLER(F_ConnectStatus) {
  (void)args;
  SetReal(result, MplayConnectStatus());
}
// Handlers that produce nothing leave result untouched, so the caller keeps whatever value it
// passed in.
MPLAY_HANDLER(F_End) {
  (void)args;
  (void)result;
  MplayEnd();
}
MPLAY_HANDLER(F_IpAddress) {
  (void)args;
  result = RValue::String(MplayIpAddress());
}

MPLAY_HANDLER(F_SessionMode) {
  (void)result;
  // The argument is tested as an integer against zero, so 0 switches the mode off and any other
  // integer switches it on.
  MplaySessionMode(ArgInt64(args[0]) != 0);
}
MPLAY_HANDLER(F_SessionCreate) {
  // The arguments go in script order: a string, an integer, then a second string. The layer's
  // success becomes 1 or 0.
  SetBool(result, MplaySessionCreate(ArgString(args[0]), ArgInt64(args[1]), ArgString(args[2])));
}
MPLAY_HANDLER(F_SessionFind) {
  (void)args;
  SetReal(result, MplaySessionFind());
}
// Takes a session index and returns that session's name, or the layer's empty string when there is
// none.
MPLAY_HANDLER(F_SessionName) { result = RValue::String(MplaySessionName(ArgInt64(args[0]))); }
MPLAY_HANDLER(F_SessionJoin) {
  // Takes a session index and a string. The join result becomes 1 or 0.
  SetBool(result, MplaySessionJoin(ArgInt64(args[0]), ArgString(args[1])));
}
MPLAY_HANDLER(F_SessionStatus) {
  (void)args;
  SetReal(result, MplaySessionStatus());
}
MPLAY_HANDLER(F_SessionEnd) {
  (void)args;
  (void)result;
  MplaySessionEnd();
}

MPLAY_HANDLER(F_PlayerFind) {
  (void)args;
  SetReal(result, MplayPlayerFind());
}
// Takes a player index and returns the name as a string. The next handler returns the id for the
// same index as a real.
MPLAY_HANDLER(F_PlayerName) { result = RValue::String(MplayPlayerName(ArgInt64(args[0]))); }
MPLAY_HANDLER(F_PlayerId) { SetReal(result, MplayPlayerId(ArgInt64(args[0]))); }

// The value in args[1] goes to the layer as the whole RValue, so a real or a string is stored
// without being converted here.
MPLAY_HANDLER(F_DataWrite) { SetBool(result, MplayDataWrite(ArgInt64(args[0]), args[1])); }
// The layer's RValue is copied into result whole, so the script gets back the same type that was
// written.
MPLAY_HANDLER(F_DataRead) { result = MplayDataRead(ArgInt64(args[0])); }
MPLAY_HANDLER(F_DataMode) {
  (void)result;
  // This mode flag goes through ArgBool, while the session mode above uses an integer test against
  // zero.
  MplayDataMode(ArgBool(args[0]));
}

MPLAY_HANDLER(F_MessageSend) {
  // The player argument and the value are passed on as whole RValues, so either may be a real or a
  // string. The only difference from the guaranteed form below is the last flag.
  SetBool(result, MplayMessageSend(args[0], ArgInt32(args[1]), args[2], false));
}
MPLAY_HANDLER(F_MessageSendGuaranteed) {
  SetBool(result, MplayMessageSend(args[0], ArgInt32(args[1]), args[2], true));
}
// The player filter in args[0] is forwarded unconverted. The result is 1 when the layer reports
// that a message was received.
MPLAY_HANDLER(F_MessageReceive) { SetBool(result, MplayMessageReceive(args[0])); }
MPLAY_HANDLER(F_MessageId) {
  (void)args;
  // These four queries take no arguments and all read the layer's current message, not one the
  // script chooses. Id and sender come back as reals.
  SetReal(result, MplayCurrentMessage().id);
}
MPLAY_HANDLER(F_MessageValue) {
  (void)args;
  // The stored value is copied as an RValue, so a string message value stays a string.
  result = MplayCurrentMessage().value;
}
MPLAY_HANDLER(F_MessagePlayer) {
  (void)args;
  SetReal(result, MplayCurrentMessage().sender);
}
MPLAY_HANDLER(F_MessageName) {
  (void)args;
  result = RValue::String(MplayMessageName());
}
// The filter argument is passed unconverted, as for receive and clear, and the count comes back as
// a real.
MPLAY_HANDLER(F_MessageCount) { SetReal(result, MplayMessageCount(args[0])); }
MPLAY_HANDLER(F_MessageClear) {
  (void)result;
  MplayMessageClear(args[0]);
}

}  // namespace

// Each script name is bound to its handler with the number of arguments that handler expects. The
// three unavailable kinds share one handler but keep their own argument counts.
void RegisterMultiplayerFunctions() {
  RegisterFunction("mplay_init_ipx", &F_InitUnavailable, 0);
  RegisterFunction("mplay_init_tcpip", &F_InitTcpip, 1);
  RegisterFunction("mplay_init_modem", &F_InitUnavailable, 2);
  RegisterFunction("mplay_init_serial", &F_InitUnavailable, 5);
  RegisterFunction("mplay_connect_status", &F_ConnectStatus, 0);
  RegisterFunction("mplay_end", &F_End, 0);
  RegisterFunction("mplay_ipaddress", &F_IpAddress, 0);
  RegisterFunction("mplay_session_mode", &F_SessionMode, 1);
  RegisterFunction("mplay_session_create", &F_SessionCreate, 3);
  RegisterFunction("mplay_session_find", &F_SessionFind, 0);
  RegisterFunction("mplay_session_name", &F_SessionName, 1);
  RegisterFunction("mplay_session_join", &F_SessionJoin, 2);
  RegisterFunction("mplay_session_status", &F_SessionStatus, 0);
  RegisterFunction("mplay_session_end", &F_SessionEnd, 0);
  RegisterFunction("mplay_player_find", &F_PlayerFind, 0);
  RegisterFunction("mplay_player_name", &F_PlayerName, 1);
  RegisterFunction("mplay_player_id", &F_PlayerId, 1);
  RegisterFunction("mplay_data_write", &F_DataWrite, 2);
  RegisterFunction("mplay_data_read", &F_DataRead, 1);
  RegisterFunction("mplay_data_mode", &F_DataMode, 1);
  RegisterFunction("mplay_message_send", &F_MessageSend, 3);
  RegisterFunction("mplay_message_send_guaranteed", &F_MessageSendGuaranteed, 3);
  RegisterFunction("mplay_message_receive", &F_MessageReceive, 1);
  RegisterFunction("mplay_message_id", &F_MessageId, 0);
  RegisterFunction("mplay_message_value", &F_MessageValue, 0);
  RegisterFunction("mplay_message_player", &F_MessagePlayer, 0);
  RegisterFunction("mplay_message_name", &F_MessageName, 0);
  RegisterFunction("mplay_message_count", &F_MessageCount, 1);
  RegisterFunction("mplay_message_clear", &F_MessageClear, 1);
}
