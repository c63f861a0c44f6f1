// Status, event, device, I/O and arm parameter records. Text fields of the device records are str.

#include "bind_common.h"
#include "record_fields.h"

namespace rukopy {

// Every record here is exposed through the same Record<R>...done() chain. RobotCollisionCurrent is
// the one exception, with a two-dimensional field that needs its own property.
void bindStatusRecords(py::module_& m) {
  {
    using R = rrn::JointStatus;
    Record<R>(m, "JointStatus", "One joint's status.") F(jointCurrentI) F(jointSpeedMoto) F(jointPosJ) F(jointCurVol)
        F(jointCurTemp) F(jointTagCurrentI) F(jointTagSpeedMoto) F(jointTagPosJ) F(jointErrorNum)
            .done();
  }
  {
    using R = rrn::RobotEventInfo;
    Record<R>(m, "RobotEventInfo") F(eventType) F(eventCode) F(eventContent).done();
  }
  {
    using R = rrn::RobotDiagnosis;
    // Each field is bound one by one with F, spelled as the struct declares it.
    Record<R>(m, "RobotDiagnosis") F(armCanbusStatus) F(armPowerCurrent) F(armPowerVoltage) F(armPowerStatus)
        F(contorllerTemp) F(contorllerHumidity) F(remoteHalt) F(softEmergency) F(remoteEmergency) F(robotCollision)
            F(forceControlMode) F(brakeStuats) F(robotEndSpeed) F(robotMaxAcc) F(orpeStatus) F(enableReadPose)
                F(robotMountingPoseChanged) F(encoderErrorStatus) F(staticCollisionDetect) F(jointCollisionDetect)
                    F(encoderLinesError) F(jointErrorStatus) F(singularityOverSpeedAlarm) F(robotCurrentAlarm)
                        F(toolIoError) F(robotMountingPoseWarning) F(macTargetPosBufferSize) F(macTargetPosDataSize)
                            F(macDataInterruptWarning) F(controlBoardAbnormalStateFlag)
                                .done();
  }
  {
    using R = rrn::RobotJointVersion;
    // Text fields go through S and reach Python as str rather than as a character array.
    Record<R>(m, "RobotJointVersion") S(hw_version) S(sw_version).done();
  }
  {
    using R = rrn::RobotJointProductId;
    Record<R>(m, "RobotJointProductId") S(productID).done();
  }
  {
    using R = rrn::RobotDevInfo;
    // The record mixes plain, text and array fields. joint_ver and jointProductID are arrays of
    // the two records above.
    Record<R>(m, "RobotDevInfo") F(type) S(revision) S(manu_id) S(joint_type) A(joint_ver) S(desc) A(jointProductID)
        S(slave_version) S(extio_version)
            .done();
  }
  {
    using R = rrn::RobotSafetyConfig;
    Record<R>(m, "RobotSafetyConfig") A(robotReducedConfigJointSpeed) F(robotReducedConfigTcpSpeed)
        F(robotReducedConfigTcpForce) F(robotReducedConfigMomentum) F(robotReducedConfigPower)
            F(robotSafeguradResetConfig) F(robotOperationalModeConfig)
                .done();
  }
  {
    using R = rrn::OrpeSafetyStatus;
    Record<R>(m, "OrpeSafetyStatus") F(orpePause) F(orpeStop) A(orpeError) F(systemEmergencyStop) F(reducedModeError)
        F(safetyguardResetSucc)
            .done();
  }
  {
    using R = rrn::RobotDhPara;
    // The scalar DH fields are bound with F and the per-joint tables with A.
    Record<R>(m, "RobotDhPara") F(A3) F(A4) F(D1) F(D2) F(D5) F(D6) A(alpha) A(a) A(d) A(theta).done();
  }
  {
    using R = rrn::JointCommonData;
    Record<R>(m, "JointCommonData") F(JointCurVol) F(JointCurTemp) F(JointWorkMode) F(JointDriEnable) F(JointOpenPwm)
        F(JointTagCurrent) F(JointTagSpeed) F(JointTagPos) F(JointMaxCur) F(JointMaxSpeed) F(JointMaxAcc) F(JointMINPos)
            F(JointMAXPos) F(JointSEVLock) F(JointCurP) F(JointCurI) F(JointCurD) F(JointSpeedP) F(JointSpeedI)
                F(JointSpeedD) F(JointSpeedDS) F(JointPosP) F(JointPosI) F(JointPosD) F(JointPosDS)
                    .done();
  }
  {
    using R = rrn::RobotGravityComponent;
    Record<R>(m, "RobotGravityComponent") F(x) F(y) F(z).done();
  }
  {
    using R = rrn::RobotJointOffset;
    Record<R>(m, "RobotJointOffset") F(joint1) F(joint2) F(joint3) F(joint4) F(joint5) F(joint6).done();
  }
  {
    using R = rrn::SeamTracking;
    Record<R>(m, "SeamTracking") F(trackEnable) F(currentRoadPoint) F(nextRoadPoint) F(timeInterval) A(currentPosError)
        F(maxVel) F(maxAcc) F(paraChanged)
            .done();
  }
  {
    using R = rrn::ForceSensorData;
    Record<R>(m, "ForceSensorData") A(data).done();
  }
  {
    using R = ::TcpParam;
    // TcpParam, RobotTcpParam and RobotCollisionCurrent come from the global namespace, not rrn.
    Record<R>(m, "TcpParam") F(positionX) F(positionY) F(positionZ) F(payload).done();
  }
  {
    using R = ::RobotTcpParam;
    Record<R>(m, "RobotTcpParam") F(paramAutorun) F(paramManual).done();
  }
  {
    using R = ::RobotCollisionCurrent;
    using Rows = std::vector<std::vector<uint16_t>>;
    // A two-dimensional array fits neither F nor A, so this property converts it to and from a
    // list of six rows of four uint16 values.
    Record<R>(m, "RobotCollisionCurrent")
        .property(
            "JointCollisionCurrent",
            [](const R& r) {
              Rows rows;
              // Each row decays to a pointer to its first element, so the pair (joint, joint + 4)
              // copies four values into a new list.
              for (const auto& joint : r.JointCollisionCurrent) rows.emplace_back(joint, joint + 4);
              return rows;
            },
            [](R& r, const Rows& rows) {
              // Every shape check runs before anything is copied, so rejected input leaves the
              // record as it was. For example, six rows where one has three values raise
              // ValueError and nothing is written.
              if (rows.size() != 6) throw py::value_error("JointCollisionCurrent: 6 rows expected");
              for (std::size_t j = 0; j < 6; ++j) {
                if (rows[j].size() != 4) throw py::value_error("JointCollisionCurrent: 4 values per row expected");
              }
              // Runs only after both checks pass, copying four values into each of the six rows.
              for (std::size_t j = 0; j < 6; ++j) std::copy(rows[j].begin(), rows[j].end(), r.JointCollisionCurrent[j]);
            }) F(CollisionClass)
        .done();
  }
  {
    using R = rrn::RobotIoDesc;
    // ioId and ioName are text fields bound with S. ioValue is a plain number.
    Record<R>(m, "RobotIoDesc", "One named input or output; ioValue is -1 when unknown.") S(ioId) F(ioType) S(ioName)
        F(ioAddr) F(ioValue)
            .done();
  }
  {
    using R = rrn::RobotDiagnosisIODesc;
    Record<R>(m, "RobotDiagnosisIODesc") F(addr) F(value) F(type).done();
  }
  {
    using R = rrn::RobotAnalogIODesc;
    Record<R>(m, "RobotAnalogIODesc") F(addr) F(value) F(type).done();
  }
  {
    using R = rrn::RobotInfo;
    Record<R>(m, "RobotInfo") F(robot_type) F(auth_type) F(robot_expire) A(reserve) F(robot_duration) A(joint_duration)
        .done();
  }
  {
    using R = rrn::RobotDynamicsParameters;
    // Every parameter set from here to RobotFrictionParameters consists only of array fields, so
    // each one must be assigned as a whole list.
    Record<R>(m, "RobotDynamicsParameters") A(K) A(IA) A(M) A(MXYZ) A(IXYZ) A(CB).done();
  }
  {
    using R = rrn::RobotHandguidingParameters;
    Record<R>(m, "RobotHandguidingParameters") A(FP) A(FD) A(FK) A(FM) A(pos_limit) A(velocity_limit)
        A(acceleration_limit)
            .done();
  }
  {
    using R = rrn::RobotKinematicsParameters;
    Record<R>(m, "RobotKinematicsParameters") A(da) A(dd) A(dalpha) A(dbeta) A(dratio) A(dtheta).done();
  }
  {
    using R = rrn::RobotFrictionParameters;
    Record<R>(m, "RobotFrictionParameters") A(FL) A(FR) A(tmp_a) A(tmp_b) A(posvel_a1) A(posvel_b1) A(posvel_a2)
        A(posvel_b2) A(posvel_c2) A(negvel_a1) A(negvel_b1) A(negvel_a2) A(negvel_b2) A(negvel_c2)
            .done();
  }
  {
    using R = rrn::RobotBaseParameters;
    // The four fields are nested parameter records, returned by reference so that they can be
    // edited in place.
    Record<R>(m, "RobotBaseParameters") F(info) F(dynamicParam) F(handguidingParam) F(kinematicsParam).done();
  }
  {
    using R = rrn::RobotJointsParameter;
    // Holds only the nested friction parameters, which are also returned by reference.
    Record<R>(m, "RobotJointsParameter") F(frictionParam).done();
  }
}

}  // namespace rukopy
