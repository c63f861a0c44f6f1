// `ruko sim ...`: commands for a running ruko-sim through its local control channel (a text line protocol on
// 127.0.0.1, see docs/simulator.md), spoken here directly: the channel is the simulator's, not the library's.
#ifndef RUKO_CLI_SIM_CONTROL_H
#define RUKO_CLI_SIM_CONTROL_H

#include <string>
#include <vector>

namespace rukocli {

/**
 * Sends one command (its words joined by blanks) to the control channel on 127.0.0.1:port and prints the reply
 * line. Returns 0 for an "ok" reply, ErrCode_ParamError for an "error" reply (the reason on standard error), and
 * ErrCode_ConnectSocketFailed or ErrCode_SocketDisconnect when there is no channel or it closed without a reply.
 */
int simControl(int port, const std::vector<std::string>& words, double timeoutSeconds = 5.0);

}  // namespace rukocli

#endif
