/*
 * Shared helpers for the simulator's request handlers: reading one value or a fixed list from a
 * request body, building reply bodies, and queueing delayed follow-ups. Request readers parse
 * through Ctx. When the body lacks the expected values they set c.malformed and return false, and
 * the caller then answers with commonReply. Reply builders put c.code into the reply's error info,
 * so a failed context still produces a well-formed body.
 */
#include <algorithm>

#include "robotcommon.pb.h"
#include "robotcommunication.pb.h"
#include "sim_handlers.h"

namespace ruko {
namespace sim {

namespace comm = ruko::robot::communication;
namespace common = ruko::robot::common;

void Ctx::after(std::chrono::milliseconds step, int eventType, int eventCode, const std::string& text,
                std::function<bool(SimState&)> change) {
  FollowUp followUp;
  // The step goes through host.duration rather than being stored as given, so the host decides the
  // delay the follow-up actually gets.
  followUp.delay = host.duration(step);
  followUp.change = std::move(change);
  followUp.eventType = eventType;
  followUp.eventCode = eventCode;
  followUp.text = text;
  result.after.push_back(std::move(followUp));
}

std::string serialise(const google::protobuf::MessageLite& message) {
  // An incomplete message would make the library reject the reply anyway; never abort the process for it.
  if (!message.IsInitialized()) {
    return commonResultBody(kRefused, "simulator: incomplete reply");
  }
  return message.SerializeAsString();
}

std::string commonReply(Ctx& c) {
  // The text is sent only when the context is not ok; a successful reply carries an empty message.
  return commonResultBody(c.code, c.ok() ? std::string() : c.message);
}

std::string generalInt(Ctx& c, int value) {
  comm::ProtoCommunicationGeneralData reply;
  reply.set_type(1);
  reply.add_property1(value);
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

std::string generalBool(Ctx& c, bool value) {
  comm::ProtoCommunicationGeneralData reply;
  reply.set_type(1);
  reply.add_property2(value);
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

// A general-data request carrying one integer (property1) or one flag (property2).
bool requestInt(Ctx& c, int* value) {
  comm::ProtoCommunicationGeneralData request;
  if (!c.parse(request)) return false;
  // Only the first value is read and any extra ones are ignored; an empty list counts as malformed
  // rather than defaulting to 0.
  if (request.property1_size() < 1) {
    c.malformed = true;
    return false;
  }
  *value = request.property1(0);
  return true;
}

bool requestBool(Ctx& c, bool* value) {
  comm::ProtoCommunicationGeneralData request;
  if (!c.parse(request)) return false;
  if (request.property2_size() < 1) {
    c.malformed = true;
    return false;
  }
  *value = request.property2(0);
  return true;
}

// A double list of exactly `count` values, or nothing (malformed).
bool requestDoubles(Ctx& c, int count, std::vector<double>* values) {
  comm::ProtoCommunicationDoubleVector request;
  if (!c.parse(request)) return false;
  // The count must match exactly: with count 6, a list of 5 or 7 values is malformed.
  if (request.value_size() != count) {
    c.malformed = true;
    return false;
  }
  values->assign(request.value().begin(), request.value().end());
  return true;
}

// Handlers that read no body answer with the context's code alone.
std::string acceptEmpty(Ctx& c) {
  return commonReply(c);
}

}  // namespace sim
}  // namespace ruko
