// The facade's signatures are part of the library's ABI: an application compiled against one release
// must link against the next. Every method is taken here by address with its exact type, so a drifting
// parameter, result, overload set or static-ness fails the build. Nothing here runs.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "ruko_sdk/serviceinterface.h"

namespace {

using namespace ruko_robot_namespace;
using SI = ServiceInterface;

// Accepts only a pointer of exactly type T: function pointers do not convert into each other, and an
// overloaded name resolves to the one overload of that type or to nothing. The check is the conversion
// of the argument; the pointer's value is never looked at (comparing a function's address is no
// constant expression under the sanitizers).
template <typename T>
constexpr bool exact(T) {
  // Returns true only so the call can sit in a static_assert. The real check is whether the
  // argument converts to T at compile time.
  return true;
}

// ---- Class shape: one opaque pointer, neither copied nor moved ---------------------------------------

static_assert(sizeof(SI) == sizeof(void*), "the public class holds one pointer and nothing else");
// A plain declaration with no arguments must keep compiling in applications.
static_assert(std::is_default_constructible_v<SI>);
// Copying is ruled out both by construction and by assignment, so the single pointer can never end
// up shared between two objects.
static_assert(!std::is_copy_constructible_v<SI> && !std::is_copy_assignable_v<SI>);
// Moving is ruled out as well, so an object built by the library stays where it was created.
static_assert(!std::is_move_constructible_v<SI> && !std::is_move_assignable_v<SI>);
static_assert(!std::is_polymorphic_v<SI>, "no vtable: adding a virtual later would change the layout");

// ---- Log output and error text -------------------------------------------------------------------------

static_assert(exact<int (SI::*)(RobotLogPrintCallback, void*)>(&SI::robotServiceRegisterLogPrintCallback));
// Static and returning std::string by value. Making it a member or returning a reference would
// change its type here.
static_assert(exact<std::string (*)(RobotErrorCode)>(&SI::getErrDescByCode));

// ---- Record initialisers -------------------------------------------------------------------------------

static_assert(exact<void (*)(Pos&)>(&SI::initPosDataType));
static_assert(exact<void (*)(Ori&)>(&SI::initOriDataType));
static_assert(exact<void (*)(MoveRelative&)>(&SI::initMoveRelativeDataType));
static_assert(exact<void (*)(wayPoint_S&)>(&SI::initWayPointDataType));
static_assert(exact<void (*)(ToolInEndDesc&)>(&SI::initToolInEndDescDataType));
static_assert(exact<void (*)(CoordCalibrateByJointAngleAndTool&)>(&SI::initCoordCalibrateByJointAngleAndToolDataType));
static_assert(exact<void (*)(ToolInertia&)>(&SI::initToolInertiaDataType));
static_assert(exact<void (*)(ToolDynamicsParam&)>(&SI::initToolDynamicsParamDataType));

// ---- Kinematics and rotations --------------------------------------------------------------------------

static_assert(exact<int (*)(const double*, int, wayPoint_S&)>(&SI::robotServiceRobotFk));
// The first inverse-kinematics overload takes a joint array and fills one waypoint.
static_assert(exact<int (*)(const double*, const Pos&, const Ori&, wayPoint_S&)>(&SI::robotServiceRobotIk));
// The second overload takes no joint array and fills a vector. Each overload is pinned on its own,
// so another overload may be added but neither of these may change.
static_assert(exact<int (*)(const Pos&, const Ori&, std::vector<wayPoint_S>&)>(&SI::robotServiceRobotIk));
static_assert(exact<int (*)(const Ori&, Rpy&)>(&SI::quaternionToRPY));
static_assert(exact<int (*)(const Rpy&, Ori&)>(&SI::RPYToQuaternion));
// The matrix goes in as a non-const double pointer. Adding const to the pointee would change the
// function's type.
static_assert(exact<int (*)(double*, Ori&)>(&SI::robotServiceOriMatrixToQuaternion));

// ---- Frame conversions ---------------------------------------------------------------------------------

static_assert(exact<int (*)(const Pos&, const Ori&, const CoordCalibrateByJointAngleAndTool&, const ToolInEndDesc&,
                            Pos&, Ori&)>(&SI::baseToUserCoordinate));
// Unlike its neighbours it takes no frame parameter, only a pose and a tool.
static_assert(exact<int (*)(const Pos&, const Ori&, const ToolInEndDesc&, Pos&, Ori&)>(&SI::baseToBaseAdditionalTool));
static_assert(exact<int (*)(const Pos&, const Ori&, const CoordCalibrateByJointAngleAndTool&, const ToolInEndDesc&,
                            Pos&, Ori&)>(&SI::userToBaseCoordinate));
static_assert(
    exact<int (*)(const Pos&, const CoordCalibrateByJointAngleAndTool&, Pos&)>(&SI::userCoordPointToBasePoint));
// The first orientation is a non-const reference in both directions of this conversion pair.
static_assert(exact<int (*)(Ori&, const Ori&, Ori&)>(&SI::endOrientation2ToolOrientation));
static_assert(exact<int (*)(Ori&, const Ori&, Ori&)>(&SI::toolOrientation2EndOrientation));

// ---- Text and filter helpers ---------------------------------------------------------------------------

static_assert(exact<std::string (*)(std::string)>(&SI::trim));
static_assert(exact<std::string (*)(const std::string&)>(&SI::removeSurplusSpaces));
// The source string is a non-const reference and the result is a bool, not the int status used
// elsewhere.
static_assert(exact<bool (*)(std::string&, Pos&, Rpy&)>(&SI::StringToPositionAndRpy));
static_assert(exact<void (*)(double, double, double, double*)>(&SI::iir_low_filter_Init));
// The filter runner takes three non-const double pointers and an int count.
static_assert(exact<void (*)(double*, double*, double*, int)>(&SI::iir_low_filter_run));

// ---- Login, connection, pushes and callbacks -----------------------------------------------------------

static_assert(exact<int (SI::*)(const char*, int, const char*, const char*)>(&SI::robotServiceLogin));
// The long overload adds out-references for the robot type and the DH parameters after the same
// four inputs.
static_assert(
    exact<int (SI::*)(const char*, int, const char*, const char*, RobotType&, RobotDhPara&)>(&SI::robotServiceLogin));
static_assert(exact<int (SI::*)()>(&SI::robotServiceLogout));
// Returns void and reports only through its bool reference, unlike the int-returning getters
// around it.
static_assert(exact<void (SI::*)(bool&)>(&SI::robotServiceGetConnectStatus));
static_assert(exact<int (SI::*)(bool)>(&SI::robotServiceRobotHandShake));
static_assert(exact<int (SI::*)(int, int)>(&SI::robotServiceSetLinkLiveness));
static_assert(exact<int (SI::*)(bool)>(&SI::robotServiceSetRealTimeJointStatusPush));
static_assert(exact<int (SI::*)(bool)>(&SI::robotServiceSetRealTimeRoadPointPush));
static_assert(exact<int (SI::*)(bool)>(&SI::robotServiceSetRealTimeEndSpeedPush));
// Each registration pairs a callback type with a void* that comes back as the callback's last
// argument. The facade tests rely on this to reach their own state.
static_assert(
    exact<int (SI::*)(RealTimeJointStatusCallback, void*)>(&SI::robotServiceRegisterRealTimeJointStatusCallback));
static_assert(exact<int (SI::*)(RealTimeRoadPointCallback, void*)>(&SI::robotServiceRegisterRealTimeRoadPointCallback));
static_assert(exact<int (SI::*)(RealTimeEndSpeedCallback, void*)>(&SI::robotServiceRegisterRealTimeEndSpeedCallback));
static_assert(exact<int (SI::*)(RobotEventCallback, void*)>(&SI::robotServiceRegisterRobotEventInfoCallback));
static_assert(
    exact<int (SI::*)(RealTimeMovepStepNumNotifyCallback, void*)>(&SI::robotServiceRegisterMovepStepNumNotifyCallback));

// ---- Controller control and status ---------------------------------------------------------------------

static_assert(exact<int (SI::*)(RobotControlCommand)>(&SI::rootServiceRobotControl));
static_assert(exact<int (SI::*)(bool)>(&SI::robotServicePowerControl));
static_assert(exact<int (SI::*)()>(&SI::robotServiceReleaseBrake));
// Seven parameters, ending with an out-reference for the service state and a trailing bool.
// Reordering or retyping any of them changes the type.
static_assert(exact<int (SI::*)(const ToolDynamicsParam&, uint8_t, bool, bool, int, ROBOT_SERVICE_STATE&, bool)>(
    &SI::rootServiceRobotStartup));
static_assert(exact<int (SI::*)(bool)>(&SI::robotServiceRobotShutdown));
static_assert(exact<int (SI::*)(const ToolDynamicsParam&)>(&SI::robotServiceSetToolDynamicsParam));
static_assert(exact<int (SI::*)()>(&SI::robotServiceSetNoneToolDynamicsParam));
static_assert(exact<int (SI::*)(ToolDynamicsParam&)>(&SI::robotServiceGetToolDynamicsParam));
static_assert(exact<int (SI::*)(RobotWorkMode&)>(&SI::robotServiceGetRobotWorkMode));
static_assert(exact<int (SI::*)(RobotWorkMode)>(&SI::robotServiceSetRobotWorkMode));
static_assert(exact<int (SI::*)(bool)>(&SI::robotServiceSetEnableForceTeachWhenProjectIsRunning));
static_assert(exact<int (SI::*)(RobotGravityComponent&)>(&SI::robotServiceGetRobotGravityComponent));
// Collision class has two overloads: one with a CollisionMode and one with only the int.
static_assert(exact<int (SI::*)(int, CollisionMode)>(&SI::robotServiceSetRobotCollisionClass));
static_assert(exact<int (SI::*)(int)>(&SI::robotServiceSetRobotCollisionClass));
static_assert(exact<int (SI::*)(int&)>(&SI::robotServiceGetRobotCollisionCurrentService));
static_assert(exact<int (SI::*)(RobotDevInfo&)>(&SI::robotServiceGetRobotDevInfoService));
static_assert(exact<int (SI::*)(int)>(&SI::robotServiceSetRobotMaxACC));
static_assert(exact<int (SI::*)()>(&SI::robotServiceCollisionRecover));
static_assert(exact<int (SI::*)(bool)>(&SI::robotServiceJointPosRecover));
static_assert(exact<int (SI::*)(RobotState&)>(&SI::robotServiceGetRobotCurrentState));
static_assert(exact<int (SI::*)(bool&)>(&SI::robotServiceGetMacCommunicationStatus));
static_assert(exact<int (SI::*)(bool&)>(&SI::robotServiceGetIsRealRobotExist));
static_assert(exact<int (SI::*)(bool&)>(&SI::robotServiceGetJoint6Rotate360EnableFlag));
// Joint status goes into a caller-owned array whose length is passed as an int.
static_assert(exact<int (SI::*)(JointStatus*, int)>(&SI::robotServiceGetRobotJointStatus));
static_assert(exact<int (SI::*)(RobotDiagnosis&)>(&SI::robotServiceGetRobotDiagnosisInfo));
static_assert(exact<int (SI::*)(JointParam&)>(&SI::robotServiceGetJointAngleInfo));
// Takes the waypoint to correct by const reference and writes the corrected one to the second
// argument.
static_assert(exact<int (SI::*)(const wayPoint_S&, wayPoint_S&)>(&SI::robotServiceGetCorrectedWaypoint));

// ---- Safety --------------------------------------------------------------------------------------------

static_assert(exact<int (SI::*)()>(&SI::robotServiceSetRobotAtOriginPose));
// The pause and stop setters each take a single uint8_t.
static_assert(exact<int (SI::*)(uint8_t)>(&SI::robotServiceSetRobotOrpePause));
static_assert(exact<int (SI::*)(uint8_t)>(&SI::robotServiceSetRobotOrpeStop));
static_assert(exact<int (SI::*)()>(&SI::robotServiceSetRobotProjectStartup));
static_assert(exact<int (SI::*)()>(&SI::robotServiceSetRobotProjectStop));
// Error bytes go in through a non-const uint8_t pointer with an int length.
static_assert(exact<int (SI::*)(uint8_t*, int)>(&SI::robotServiceSetRobotOrpeError));
static_assert(exact<int (SI::*)(uint8_t)>(&SI::robotServiceClearSystemEmergencyStop));
static_assert(exact<int (SI::*)(uint8_t)>(&SI::robotServiceClearReducedModeError));
static_assert(exact<int (SI::*)(uint8_t)>(&SI::robotServiceRobotSafetyguardResetSucc));
static_assert(exact<int (SI::*)(RobotSafetyConfig&)>(&SI::robotServiceGetRobotSafetyConfig));
// The safety config setter takes a const reference and its getter a non-const one. Both are
// pinned, so neither can change how it receives the config.
static_assert(exact<int (SI::*)(const RobotSafetyConfig&)>(&SI::robotServiceSetRobotSafetyConfig));
static_assert(exact<int (SI::*)(OrpeSafetyStatus&)>(&SI::robotServiceGetOrpeSafetyStatus));

// ---- Firmware, names, versions, joint offset -----------------------------------------------------------

static_assert(
    exact<int (SI::*)(update_board_firmware_cmd, const void*, uint16_t)>(&SI::robotServiceUpdateRobotBoardFirmware));
static_assert(exact<int (SI::*)(bool&)>(&SI::robotServiceGetBoardFirmwareUpdateResultService));
static_assert(exact<int (SI::*)(std::string&)>(&SI::robotServiceGetRobotEthernetDeviceName));
// The version text comes back through a std::string reference, so the std::string layout is part
// of this interface.
static_assert(exact<int (SI::*)(std::string&)>(&SI::robotServiceGetServerVersionInfo));
// The offset goes in by non-const reference.
static_assert(exact<int (SI::*)(RobotJointOffset&)>(&SI::robotServiceSetRobotJointOffset));

// ---- Joint drive data ----------------------------------------------------------------------------------

static_assert(exact<int (SI::*)(JointCommonData*, int)>(&SI::robotServiceGetJointCommonData));
// Every joint drive setter has the same (int, uint16_t) type, so only the name tells them apart.
// Each name is therefore pinned on its own. The second argument ranges from 0 to 65535.
static_assert(exact<int (SI::*)(int, uint16_t)>(&SI::robotServiceSetJointParam_CurrentIP));
static_assert(exact<int (SI::*)(int, uint16_t)>(&SI::robotServiceSetJointParam_CurrentII));
static_assert(exact<int (SI::*)(int, uint16_t)>(&SI::robotServiceSetJointParam_CurrentID));
static_assert(exact<int (SI::*)(int, uint16_t)>(&SI::robotServiceSetJointParam_SpeedP));
static_assert(exact<int (SI::*)(int, uint16_t)>(&SI::robotServiceSetJointParam_SpeedI));
static_assert(exact<int (SI::*)(int, uint16_t)>(&SI::robotServiceSetJointParam_SpeedD));
static_assert(exact<int (SI::*)(int, uint16_t)>(&SI::robotServiceSetJointParam_SpeedDS));
static_assert(exact<int (SI::*)(int, uint16_t)>(&SI::robotServiceSetJointParam_PosP));
static_assert(exact<int (SI::*)(int, uint16_t)>(&SI::robotServiceSetJointParam_PosI));
static_assert(exact<int (SI::*)(int, uint16_t)>(&SI::robotServiceSetJointParam_PosD));
static_assert(exact<int (SI::*)(int, uint16_t)>(&SI::robotServiceSetJointParam_PosDS));
// Takes a single int and returns the int status.
static_assert(exact<int (SI::*)(int)>(&SI::robotServiceJointSaveDataFlash));

// ---- Arm parameters and identification -----------------------------------------------------------------

static_assert(exact<int (SI::*)(const RobotBaseParameters&)>(&SI::robotServiceSetRobotBaseParameters));
// Base parameters use a const reference for the setter and a non-const one for the getter, and the
// joints parameters below follow the same pattern.
static_assert(exact<int (SI::*)(RobotBaseParameters&)>(&SI::robotServiceGetRobotBaseParameters));
static_assert(exact<int (SI::*)(const RobotJointsParameter&)>(&SI::robotServiceSetRobotJointsParameter));
static_assert(exact<int (SI::*)(RobotJointsParameter&)>(&SI::robotServiceGetRobotJointsParameter));
static_assert(exact<int (SI::*)()>(&SI::robotServiceRefreshRobotArmParamter));
// Identification results come back as a vector of int.
static_assert(exact<int (SI::*)(std::vector<int>&)>(&SI::getDynIdentifyResultsService));

// ---- Board I/O, tool I/O and tool power ----------------------------------------------------------------

static_assert(
    exact<int (SI::*)(const std::vector<RobotIoType>&, std::vector<RobotIoDesc>&)>(&SI::robotServiceGetBoardIOConfig));
// The first status overload takes the type list by value, not by const reference as the config
// getter does.
static_assert(
    exact<int (SI::*)(std::vector<RobotIoType>, std::vector<RobotIoDesc>&)>(&SI::robotServiceGetBoardIOStatus));
// The second and third status overloads read one I/O, named either by string or by int address.
static_assert(exact<int (SI::*)(RobotIoType, std::string, double&)>(&SI::robotServiceGetBoardIOStatus));
static_assert(exact<int (SI::*)(RobotIoType, int, double&)>(&SI::robotServiceGetBoardIOStatus));
// The setters mirror the single-I/O getters, naming the I/O by string or by int, and take the
// value as a double.
static_assert(exact<int (SI::*)(RobotIoType, std::string, double)>(&SI::robotServiceSetBoardIOStatus));
static_assert(exact<int (SI::*)(RobotIoType, int, double)>(&SI::robotServiceSetBoardIOStatus));
static_assert(exact<int (SI::*)(ToolPowerType)>(&SI::robotServiceSetToolPowerVoltageType));
static_assert(exact<int (SI::*)(ToolPowerType&)>(&SI::robotServiceGetToolPowerVoltageType));
static_assert(exact<int (SI::*)(double&)>(&SI::robotServiceGetToolPowerVoltageStatus));
static_assert(exact<int (SI::*)(ToolDigitalIOAddr, ToolIOType)>(&SI::robotServiceSetToolDigitalIOType));
// Sets the power type and four tool I/O types in one call, five parameters in this fixed order.
static_assert(exact<int (SI::*)(ToolPowerType, ToolIOType, ToolIOType, ToolIOType, ToolIOType)>(
    &SI::robotServiceSetToolPowerTypeAndDigitalIOType));
static_assert(exact<int (SI::*)(std::vector<RobotIoDesc>&)>(&SI::robotServiceGetAllToolDigitalIOStatus));
static_assert(exact<int (SI::*)(std::vector<RobotIoDesc>&)>(&SI::robotServiceGetAllToolAIStatus));
// Reads one tool I/O named by a string taken by value.
static_assert(exact<int (SI::*)(std::string, double&)>(&SI::robotServiceGetToolIoStatus));
// Two tool output overloads, addressed by ToolDigitalIOAddr or by name string.
static_assert(exact<int (SI::*)(ToolDigitalIOAddr, IO_STATUS)>(&SI::robotServiceSetToolDOStatus));
static_assert(exact<int (SI::*)(std::string, IO_STATUS)>(&SI::robotServiceSetToolDOStatus));
// Both online-mode queries return their answer through a bool reference.
static_assert(exact<int (SI::*)(bool&)>(&SI::robotServiceIsOnlineMode));
static_assert(exact<int (SI::*)(bool&)>(&SI::robotServiceIsOnlineMasterMode));

// ---- Conveyor tracking, recognition and seam tracking --------------------------------------------------

static_assert(exact<int (SI::*)()>(&SI::robotServiceSetConveyorEncoderReset));
static_assert(exact<int (SI::*)()>(&SI::robotServiceSetConveyorStartup));
static_assert(exact<int (SI::*)()>(&SI::robotServiceSetConveyorStop));
// Direction is an int.
static_assert(exact<int (SI::*)(int)>(&SI::robotServiceSetConveyorDir));
static_assert(exact<int (SI::*)(const RobotCameraCalib&)>(&SI::robotServiceSetRobotCameraCalib));
// RobotCameraCalib must stay an alias of ToolInEndDesc, so the setter above accepts values
// declared under either name.
static_assert(std::is_same_v<RobotCameraCalib, ToolInEndDesc>);
static_assert(exact<int (SI::*)(double)>(&SI::robotServiceSetConveyorVelc));
// Counts per meter arrive as a const reference to uint32_t rather than by value. The reference is
// part of the type.
static_assert(exact<int (SI::*)(const uint32_t&)>(&SI::robotServiceSetEncoderValPerMeter));
static_assert(exact<int (SI::*)(double)>(&SI::robotServiceSetStartWindowUpstream));
static_assert(exact<int (SI::*)(double)>(&SI::robotServiceSetStartWindowDownstream));
static_assert(exact<int (SI::*)(double)>(&SI::robotServiceSetConveyorTrackDownstream));
static_assert(exact<int (SI::*)()>(&SI::robotServiceEnableConveyorTrack));
static_assert(exact<int (SI::*)(int&)>(&SI::robotServiceGetConveyorEncoderVal));
// Adds an object with a pose and a uint32_t value.
static_assert(exact<int (SI::*)(const Pos&, const Ori&, uint32_t)>(&SI::robotServiceAppendObject2ConveyorTrackQueue));
static_assert(exact<int (SI::*)(double)>(&SI::robotServiceSetRobotConveyorTrackMaxVelc));
static_assert(exact<int (SI::*)(double)>(&SI::robotServiceSetRobotConveyorTrackMaxAcc));
static_assert(exact<int (SI::*)(double)>(&SI::robotServiceSetRobotConveyorSystemDelay));
static_assert(exact<int (SI::*)(const ToolInEndDesc&)>(&SI::robotServiceSetRobotTool));
static_assert(exact<int (SI::*)(const RobotRecongnitionParam&)>(&SI::robotServiceSetRobotRecognitionParam));
// The recognition getter takes an int before its out-reference.
static_assert(exact<int (SI::*)(int, RobotRecongnitionParam&)>(&SI::robotServiceGetRobotRecognitionParam));
static_assert(exact<int (SI::*)(const SeamTracking&)>(&SI::robotServiceSetSeamTrackingParameters));
static_assert(exact<int (SI::*)(SeamTracking&)>(&SI::robotServiceGetSeamTrackingParameters));

// ---- Global move profile -------------------------------------------------------------------------------

static_assert(exact<int (SI::*)()>(&SI::robotServiceInitGlobalMoveProfile));
static_assert(exact<int (SI::*)(const JointVelcAccParam&)>(&SI::robotServiceSetGlobalMoveJointMaxAcc));
static_assert(exact<int (SI::*)(const JointVelcAccParam&)>(&SI::robotServiceSetGlobalMoveJointMaxVelc));
// The global profile getters return void and report through their reference, while each matching
// setter returns an int status.
static_assert(exact<void (SI::*)(JointVelcAccParam&)>(&SI::robotServiceGetGlobalMoveJointMaxAcc));
static_assert(exact<void (SI::*)(JointVelcAccParam&)>(&SI::robotServiceGetGlobalMoveJointMaxVelc));
static_assert(exact<int (SI::*)(double)>(&SI::robotServiceSetGlobalMoveEndMaxLineAcc));
static_assert(exact<int (SI::*)(double)>(&SI::robotServiceSetGlobalMoveEndMaxLineVelc));
static_assert(exact<int (SI::*)(double)>(&SI::robotServiceSetGlobalMoveEndMaxAngleAcc));
static_assert(exact<int (SI::*)(double)>(&SI::robotServiceSetGlobalMoveEndMaxAngleVelc));
static_assert(exact<void (SI::*)(double&)>(&SI::robotServiceGetGlobalMoveEndMaxLineAcc));
static_assert(exact<void (SI::*)(double&)>(&SI::robotServiceGetGlobalMoveEndMaxLineVelc));
static_assert(exact<void (SI::*)(double&)>(&SI::robotServiceGetGlobalMoveEndMaxAngleAcc));
static_assert(exact<void (SI::*)(double&)>(&SI::robotServiceGetGlobalMoveEndMaxAngleVelc));
static_assert(exact<int (SI::*)(double)>(&SI::robotServiceSetJerkAccRatio));
static_assert(exact<void (SI::*)(double&)>(&SI::robotServiceGetJerkAccRatio));
// Clearing the waypoint vector returns void.
static_assert(exact<void (SI::*)()>(&SI::robotServiceClearGlobalWayPointVector));
// AddGlobalWayPoint has two overloads, a waypoint record or a raw joint array.
static_assert(exact<int (SI::*)(const wayPoint_S&)>(&SI::robotServiceAddGlobalWayPoint));
static_assert(exact<int (SI::*)(const double*)>(&SI::robotServiceAddGlobalWayPoint));
// The vector is filled through a non-const reference and nothing is returned.
static_assert(exact<void (SI::*)(std::vector<wayPoint_S>&)>(&SI::robotServiceGetGlobalWayPointVector));
// Blend radius is a float, not a double, in both directions.
static_assert(exact<float (SI::*)()>(&SI::robotServiceGetGlobalBlendRadius));
static_assert(exact<int (SI::*)(float)>(&SI::robotServiceSetGlobalBlendRadius));
// Playback cycle is a double in both directions.
static_assert(exact<double (SI::*)()>(&SI::robotServiceGetTrackPlaybackCycle));
static_assert(exact<int (SI::*)(double)>(&SI::robotServiceSetTrackPlaybackCycle));
// Here the getter returns the count as its result and the setter returns void, the reverse of most
// pairs in this file.
static_assert(exact<int (SI::*)()>(&SI::robotServiceGetGlobalCircularLoopTimes));
static_assert(exact<void (SI::*)(int)>(&SI::robotServiceSetGlobalCircularLoopTimes));
static_assert(exact<int (SI::*)(const MoveRelative&)>(&SI::robotServiceSetMoveRelativeParam));
// The second relative-move overload adds a frame after the move parameters.
static_assert(exact<int (SI::*)(const MoveRelative&, const CoordCalibrateByJointAngleAndTool&)>(
    &SI::robotServiceSetMoveRelativeParam));
// Arrival-ahead modes: one with no argument, three taking a double.
static_assert(exact<int (SI::*)()>(&SI::robotServiceSetNoArrivalAhead));
static_assert(exact<int (SI::*)(double)>(&SI::robotServiceSetArrivalAheadDistanceMode));
static_assert(exact<int (SI::*)(double)>(&SI::robotServiceSetArrivalAheadTimeMode));
static_assert(exact<int (SI::*)(double)>(&SI::robotServiceSetArrivalAheadBlendDistanceMode));
static_assert(exact<int (SI::*)(const CoordCalibrateByJointAngleAndTool&)>(&SI::robotServiceSetTeachCoordinateSystem));
static_assert(exact<int (SI::*)()>(&SI::robotServiceSetNoneToolKinematicsParam));
// Tool kinematics uses a const reference for the setter and a non-const one for the getter.
static_assert(exact<int (SI::*)(const ToolInEndDesc&)>(&SI::robotServiceSetToolKinematicsParam));
static_assert(exact<int (SI::*)(ToolInEndDesc&)>(&SI::robotServiceGetToolKinematicsParam));

// ---- Moves and move control ----------------------------------------------------------------------------

static_assert(exact<int (SI::*)(wayPoint_S&, bool)>(&SI::robotServiceJointMove));
static_assert(exact<int (SI::*)(double*, bool)>(&SI::robotServiceJointMove));
static_assert(exact<int (SI::*)(MoveProfile_t&, double*, bool)>(&SI::robotServiceJointMove));
// The follow-mode move takes only a joint array, with no bool.
static_assert(exact<int (SI::*)(double*)>(&SI::robotServiceFollowModeJointMove));
static_assert(exact<int (SI::*)(wayPoint_S&, bool)>(&SI::robotServiceLineMove));
static_assert(exact<int (SI::*)(double*, bool)>(&SI::robotServiceLineMove));
static_assert(exact<int (SI::*)(MoveProfile_t&, double*, bool)>(&SI::robotServiceLineMove));
// The track type is passed by value.
static_assert(exact<int (SI::*)(move_track, bool)>(&SI::robotServiceTrackMove));
static_assert(exact<int (SI::*)(wayPoint_S&)>(&SI::robotServiceGetCurrentWaypointInfo));
static_assert(exact<int (SI::*)(RobotMoveControlCommand)>(&SI::rootServiceRobotMoveControl));
// Fast stop and stop both take no arguments and return int.
static_assert(exact<int (SI::*)()>(&SI::robotMoveFastStop));
static_assert(exact<int (SI::*)()>(&SI::robotMoveStop));

// ---- Targeted, relative and rotational moves; tool and user frame calibration --------------------------

using Frame = CoordCalibrateByJointAngleAndTool;
static_assert(
    exact<int (SI::*)(const Frame&, const MoveRelative&, bool)>(&SI::robotMoveLineToTargetPositionByRelative));
static_assert(
    exact<int (SI::*)(const Frame&, const MoveRelative&, bool)>(&SI::robotMoveJointToTargetPositionByRelative));
// The joint angles come back through a raw double pointer.
static_assert(exact<int (SI::*)(const Frame&, const Pos&, const ToolInEndDesc&, double*)>(
    &SI::getJointAngleByTargetPositionKeepCurrentOri));
static_assert(
    exact<int (SI::*)(const Frame&, const Pos&, const ToolInEndDesc&, bool)>(&SI::robotMoveLineToTargetPosition));
static_assert(
    exact<int (SI::*)(const Frame&, const Pos&, const ToolInEndDesc&, bool)>(&SI::robotMoveJointToTargetPosition));
// Static, unlike the move methods around it.
static_assert(exact<int (*)(const wayPoint_S&, const Frame&, const Pos&, const ToolInEndDesc&, wayPoint_S&)>(
    &SI::getTargetWaypointByPosition));
static_assert(exact<int (SI::*)(const Frame&, const double*, double, bool)>(&SI::robotServiceRotateMove));
static_assert(exact<int (SI::*)(const wayPoint_S&, bool)>(&SI::robotServiceRotateMoveToWaypoint));
// Static, and computes the rotated waypoint into its last argument.
static_assert(
    exact<int (*)(const wayPoint_S&, const double*, double, wayPoint_S&)>(&SI::robotServiceGetRotateTargetWaypiont));
static_assert(exact<int (*)(const Ori&, const double*, double*)>(&SI::robotServiceGetRotateAxisUserToBase));
// The first tool-calibration overload takes two waypoint vectors and a method enum.
static_assert(exact<int (*)(const std::vector<wayPoint_S>&, const std::vector<wayPoint_S>&,
                            ToolKinematicsOriCalibrateMathod, ToolInEndDesc&)>(&SI::robotServiceToolCalibration));
// The second overload takes a single waypoint vector and a char.
static_assert(exact<int (*)(const std::vector<wayPoint_S>&, char, ToolInEndDesc&)>(&SI::robotServiceToolCalibration));
// Both user-frame helpers are static.
static_assert(exact<int (*)(const Frame&, double*, double*, double*)>(&SI::robotServiceUserCoordinateCalibration));
static_assert(exact<int (*)(const Frame&)>(&SI::robotServiceCheckUserCoordinate));
// ---- Motion tuning -------------------------------------------------------------------------------------

static_assert(exact<int (SI::*)(const JointRangeOfMotion&)>(&SI::robotServiceSetJointRangeOfMotion));
static_assert(exact<int (SI::*)(JointRangeOfMotion&)>(&SI::robotServiceGetJointRangeOfMotion));
static_assert(exact<int (SI::*)(JointRangeOfMotion&)>(&SI::robotServiceGetJointPositionLimit));
static_assert(exact<int (SI::*)(const WeaveMove&)>(&SI::robotServiceSetWeaveMoveParameters));
static_assert(exact<int (SI::*)(const RegulateSpeedModeParamConfig_t&)>(&SI::robotServiceSetRegulateSpeedModeParam));
static_assert(exact<int (SI::*)(RegulateSpeedModeParamConfig_t&)>(&SI::robotServiceGetRegulateSpeedModeParam));
static_assert(exact<int (SI::*)(bool)>(&SI::robotServiceEnableRegulateSpeedMode));
static_assert(exact<int (SI::*)(bool)>(&SI::robotServicEnableForceControlModeService));
// The admittance setter takes a const reference and the getter a non-const one.
static_assert(exact<int (SI::*)(AdmittancePatam_t&)>(&SI::robotServiceGetForceControlModeAdmittancePatam));
static_assert(exact<int (SI::*)(const AdmittancePatam_t&)>(&SI::robotServiceSetForceControlModeAdmittancePatam));
// The explore-force pair travels as two doubles, by reference to read and by value to write.
static_assert(exact<int (SI::*)(double&, double&)>(&SI::robotServiceGetForceControlModeExploreForceParam));
static_assert(exact<int (SI::*)(double, double)>(&SI::robotServiceSetForceControlModeExploreForceParam));
static_assert(exact<int (SI::*)(double*)>(&SI::robotServiceGetRealtimeForceData));

// ---- Force sensor and force control --------------------------------------------------------------------

static_assert(exact<int (SI::*)(ForceSensorData&)>(&SI::robotServerGetToolForceSensorData));
static_assert(exact<int (SI::*)(bool)>(&SI::robotServiceEnableForceControlPlan));
// Each force parameter goes in as a bare double pointer, so the element count is not part of the
// signature.
static_assert(exact<int (SI::*)(double*)>(&SI::robotServiceSetForceDeviation));
static_assert(exact<int (SI::*)(double*)>(&SI::robotServiceSetForceMaxValue));
static_assert(exact<int (SI::*)(double*)>(&SI::robotServiceSetForceControlStiffness));
static_assert(exact<int (SI::*)(double*)>(&SI::robotServiceSetForceControlDamp));
static_assert(exact<int (SI::*)(double*)>(&SI::robotServiceSetForceControlMass));
static_assert(exact<int (SI::*)()>(&SI::robotServiceForceControlCalibrationZero));

// ---- Track files ---------------------------------------------------------------------------------------

static_assert(std::is_same_v<SI::FlangeAndToolInfo, FlangeAndToolInfo>);
// Two HandlePosesFromFile overloads share the first three parameters and differ only in the vector
// they fill.
static_assert(exact<int (SI::*)(const char*, const double*, ToolInEndDesc&, std::vector<SI::FlangeAndToolInfo>&)>(
    &SI::HandlePosesFromFile));
static_assert(
    exact<int (SI::*)(const char*, const double*, ToolInEndDesc&, std::vector<wayPoint_S>&)>(&SI::HandlePosesFromFile));

}  // namespace

// ---- Reduced mode ------------------------------------------------------------------------------------

static_assert(exact<bool (SI::*)()>(&SI::robotServiceEnterRobotReduceMode));
static_assert(exact<bool (SI::*)()>(&SI::robotServiceExitRobotReduceMode));

// ---- Teach moves, offline track, CAN bus, identification, reduced-mode parameters ------------------

static_assert(exact<int (SI::*)(teach_mode, bool)>(&SI::robotServiceTeachStart));
static_assert(exact<int (SI::*)()>(&SI::robotServiceTeachStop));
// Offline waypoints are appended either from a vector or from a C string.
static_assert(exact<int (SI::*)(const std::vector<wayPoint_S>&)>(&SI::robotServiceOfflineTrackWaypointAppend));
static_assert(exact<int (SI::*)(const char*)>(&SI::robotServiceOfflineTrackWaypointAppend));
static_assert(exact<int (SI::*)()>(&SI::robotServiceOfflineTrackWaypointClear));
// Offline startup takes a bool and offline stop takes no argument.
static_assert(exact<int (SI::*)(bool)>(&SI::robotServiceOfflineTrackMoveStartup));
static_assert(exact<int (SI::*)()>(&SI::robotServiceOfflineTrackMoveStop));
// The CAN bus mode switches take no arguments.
static_assert(exact<int (SI::*)()>(&SI::robotServiceEnterTcp2CanbusMode));
static_assert(exact<int (SI::*)()>(&SI::robotServiceLeaveTcp2CanbusMode));
// CAN bus position data has two overloads, a waypoint vector or a raw double array.
static_assert(exact<int (SI::*)(const std::vector<wayPoint_S>&)>(&SI::robotServiceSetRobotPosData2Canbus));
static_assert(exact<int (SI::*)(double*)>(&SI::robotServiceSetRobotPosData2Canbus));
// The excitation trajectory takes a C string, a trajectory enum, an int and a bool, in that order.
static_assert(exact<int (SI::*)(const char*, Robot_Dyn_identify_traj, int, bool)>(&SI::startupOfflineExcitTrajService));
// Takes a double, a const double array and an int.
static_assert(exact<int (SI::*)(double, const double*, int)>(&SI::robotSetReducePara));

// ---- Prepared tracks and running them -------------------------------------------------------------------

static_assert(exact<int (SI::*)(const char*, POSITION_ORIENTATION_TYPE, const double*, const ToolInEndDesc&,
                                std::vector<wayPoint_S>&)>(&SI::parseFileAsRoadpointCollection));
// The tool is a const reference here, while the file-based handlers below take a non-const one.
static_assert(exact<int (SI::*)(const double*, const ToolInEndDesc&, const std::vector<PositionAndQuaternion>&,
                                std::vector<wayPoint_S>&)>(&SI::parsePoseListeAsRoadpointCollection));
static_assert(
    exact<int (SI::*)(const char*, const double*, ToolInEndDesc&, wayPoint_S&)>(&SI::parseRoadPointFileAndCacheResult));
// The first tarvekRoadPointHandle overload fills a flange-and-tool vector and an int vector.
static_assert(exact<int (SI::*)(const char*, const double*, ToolInEndDesc&, std::vector<SI::FlangeAndToolInfo>&,
                                std::vector<int>&)>(&SI::tarvekRoadPointHandle));
// The second overload fills one waypoint, with the same three leading parameters.
static_assert(exact<int (SI::*)(const char*, const double*, ToolInEndDesc&, wayPoint_S&)>(&SI::tarvekRoadPointHandle));
// The first moveTarvekTrack overload takes a file, a mutable joint array and a tool.
static_assert(exact<int (SI::*)(const char*, double*, ToolInEndDesc&)>(&SI::moveTarvekTrack));
// The second overload takes no arguments.
static_assert(exact<int (SI::*)()>(&SI::moveTarvekTrack));
// Takes no arguments and returns the int status.
static_assert(exact<int (SI::*)()>(&SI::moveCacheTrack));
