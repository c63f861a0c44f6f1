// The URDF robot description of one arm: the modified Denavit-Hartenberg chain that forward kinematics walks,
// written as joint origins, so that any URDF reader (and the solvers built on one) gets the library's flange
// pose to rounding.
//
// Each link i of the chain is  Tilt_Y(-beta) * Rot_X(alpha) * Trans_X(a) * Rot_Z(theta0 + theta) * Trans_Z(d).
// The translation along Z commutes with the rotation about Z, so the link is the fixed transform
//   Tilt_Y(-beta) * Rot_X(alpha) * Trans(a, 0, d) * Rot_Z(theta0)
// followed by a rotation by the joint angle about Z: exactly a URDF revolute joint with axis Z whose origin is
// that fixed transform. Every calibration delta (a, d, alpha, theta zero and the tilt of joints 3 and 4)
// therefore goes into the origins; nothing is left over but rounding.
//
// Hazard: this file sees both the public records and the kinematics' global twins; public records are always
// spelled rn::, never through a using-directive.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "geometry/arm_kinematics_model.h"
#include "kinematics/dh_chain.h"
#include "kinematics/geometry_convert.h"
#include "kinematics/ikfunc.h"
#include "kinematics/kinematic_store.h"
#include "ruko_sdk/arm_kinematics.h"
#include "util/finite.h"
#include "util/log.h"

namespace rn = ruko_robot_namespace;

namespace ruko {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A rigid transform: R row-major, mapping child coordinates into the parent frame.
struct Transform {
  double R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double t[3] = {0, 0, 0};
};

Transform compose(const Transform& a, const Transform& b) {
  Transform out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      out.R[3 * r + c] = a.R[3 * r] * b.R[c] + a.R[3 * r + 1] * b.R[3 + c] + a.R[3 * r + 2] * b.R[6 + c];
    }
    out.t[r] = a.R[3 * r] * b.t[0] + a.R[3 * r + 1] * b.t[1] + a.R[3 * r + 2] * b.t[2] + a.t[r];
  }
  return out;
}

Transform rotationX(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  Transform out;
  const double R[9] = {1, 0, 0, 0, c, -s, 0, s, c};
  std::copy(R, R + 9, out.R);
  return out;
}

Transform rotationZ(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  Transform out;
  const double R[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
  std::copy(R, R + 9, out.R);
  return out;
}

// The tilt of joints 3 and 4, as the chain forms it: rows (cb, 0, -sb), (0, 1, 0), (sb, 0, cb).
Transform tilt(double beta) {
  const double c = std::cos(beta), s = std::sin(beta);
  Transform out;
  const double R[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
  std::copy(R, R + 9, out.R);
  return out;
}

Transform translation(double x, double y, double z) {
  Transform out;
  out.t[0] = x;
  out.t[1] = y;
  out.t[2] = z;
  return out;
}

// Roll, pitch, yaw of R = Rz(yaw) * Ry(pitch) * Rx(roll), the URDF convention. Yaw first, then roll and pitch
// from Rz(-yaw) * R: near pitch = +-90 deg yaw and roll are each undetermined but this keeps them consistent
// with each other, so the three angles rebuild R to rounding everywhere (two independent arctangents would not).
// At pitch +-90 deg itself (the first column is rounding noise) yaw is 0, so the text shows the plain angles.
void rpyOf(const double* R, double rpy[3]) {
  const double yaw = std::hypot(R[0], R[3]) < 1e-14 ? 0.0 : std::atan2(R[3], R[0]);
  const double cy = std::cos(yaw), sy = std::sin(yaw);
  const double m00 = cy * R[0] + sy * R[3];
  const double m11 = -sy * R[1] + cy * R[4];
  const double m12 = -sy * R[2] + cy * R[5];
  rpy[0] = std::atan2(-m12, m11);
  rpy[1] = std::atan2(-R[6], m00);
  rpy[2] = yaw;
}

// A number with every digit a double needs to read back bit for bit.
std::string number(double v) {
  if (v == 0) return "0";  // also -0: some readers take "-0" badly
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string triple(const double* v) {
  return number(v[0]) + " " + number(v[1]) + " " + number(v[2]);
}

std::string originOf(const Transform& T) {
  double rpy[3];
  rpyOf(T.R, rpy);
  return "<origin xyz=\"" + triple(T.t) + "\" rpy=\"" + triple(rpy) + "\"/>";
}

std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

// The chain forward kinematics walks for these parameters: the nominal closed form's lengths before
// calibration (the closed form equals that chain to rounding), the model's table with every delta after it.
struct Chain {
  Transform origin[6];  // joint i's fixed transform, in link i-1 (base_link for joint 1)
  Transform corner[6];  // the end of its part along X (the start of its part along Z), in the same frame
};

Chain chainOf(const KinematicParams& params) {
  double dh[24];
  const RobotSystemParamCalib_S* calib = nullptr;
  if (params.dh_real) {
    std::copy(params.dh_vector, params.dh_vector + 24, dh);
    calib = &params.RobotSystemParamCalib;
  } else {
    nominalDhTable(params, dh);
  }
  Chain chain;
  for (int i = 0; i < 6; ++i) {
    double theta0 = dh[i];
    double alpha = dh[6 + i];
    double a = dh[12 + i];
    double d = dh[18 + i];
    double beta = 0;
    // The same sums in the same order as the chain forward kinematics, so the parameters are the same bits.
    if (calib != nullptr) {
      a += calib->dA[i];
      d += calib->dD[i];
      alpha += calib->dAlpha[i];
      theta0 = dh[i] + calib->dTheta[i];
      beta = calib->dBeta[i];
    }
    Transform before = rotationX(alpha);
    if (i == 2 || i == 3) before = compose(tilt(beta), before);
    chain.corner[i] = compose(before, translation(a, 0, 0));
    chain.origin[i] = compose(compose(before, translation(a, 0, d)), rotationZ(theta0));
  }
  return chain;
}

// The size of the drawn arm, as the simulator's page draws it: link radius from the reach.
double linkRadius(const Chain& chain) {
  double reach = 0;
  for (const Transform& T : chain.origin) reach += std::sqrt(T.t[0] * T.t[0] + T.t[1] * T.t[1] + T.t[2] * T.t[2]);
  return std::max(0.018, reach * 0.035);
}

// A cylinder of `radius` from p to q (both in the link's frame) as visual and collision, or nothing when the
// two points coincide. URDF cylinders lie along their own Z axis, centred on their origin.
std::string segment(const double* p, const double* q, double radius) {
  const double dir[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  const double length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
  if (length < 1e-6) return "";
  const double z[3] = {dir[0] / length, dir[1] / length, dir[2] / length};
  // Any X perpendicular to Z: from the base axis least aligned with it.
  const int k = std::fabs(z[0]) < 0.6 ? 0 : (std::fabs(z[1]) < 0.6 ? 1 : 2);
  double x[3] = {0, 0, 0};
  x[k] = 1;
  const double dot = x[0] * z[0] + x[1] * z[1] + x[2] * z[2];
  for (int j = 0; j < 3; ++j) x[j] -= dot * z[j];
  const double xn = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  for (double& v : x) v /= xn;
  const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
  Transform T;
  for (int r = 0; r < 3; ++r) {
    T.R[3 * r] = x[r];
    T.R[3 * r + 1] = y[r];
    T.R[3 * r + 2] = z[r];
    T.t[r] = p[r] + dir[r] / 2;
  }
  return "<cylinder radius=\"" + number(radius) + "\" length=\"" + number(length) + "\"/>|" + originOf(T);
}

// The housing of a joint: a short, wider cylinder along the joint's axis at the link's origin.
std::string housing(double radius) {
  return "<cylinder radius=\"" + number(radius * 1.35) + "\" length=\"" + number(radius * 2.6) +
         "\"/>|<origin xyz=\"0 0 0\" rpy=\"0 0 0\"/>";
}

// A link with its shapes ("geometry|origin" each) as visual and collision.
std::string link(const std::string& name, const std::vector<std::string>& shapes) {
  std::string out = "  <link name=\"" + name + "\"";
  bool any = false;
  for (const std::string& shape : shapes) {
    if (shape.empty()) continue;
    if (!any) out += ">\n";
    any = true;
    const std::size_t bar = shape.find('|');
    const std::string geometry = shape.substr(0, bar);
    const std::string origin = shape.substr(bar + 1);
    for (const char* element : {"visual", "collision"}) {
      out += std::string("    <") + element + ">\n      " + origin + "\n      <geometry>" + geometry +
             "</geometry>\n    </" + element + ">\n";
    }
  }
  return out + (any ? "  </link>\n" : "/>\n");
}

std::string fixedJoint(const std::string& name, const std::string& parent, const std::string& child,
                       const Transform& origin) {
  return "  <joint name=\"" + name + "\" type=\"fixed\">\n    <parent link=\"" + parent + "\"/>\n    <child link=\"" +
         child + "\"/>\n    " + originOf(origin) + "\n  </joint>\n";
}

bool positiveLimits(const double* v) {
  for (int j = 0; j < 6; ++j) {
    if (!(std::isfinite(v[j]) && v[j] > 0)) return false;
  }
  return true;
}

// The options as the description uses them; false (one error line) when they cannot be used.
bool usableOptions(const ArmKinematics::UrdfOptions& options, RangeOfMotion limits[6]) {
  const char* bad = nullptr;
  if (options.withTool) {
    const rn::Ori& q = options.tool.toolInEndOrientation;
    if (!finitePose(options.tool.toolInEndPosition, q) || (q.w == 0 && q.x == 0 && q.y == 0 && q.z == 0)) {
      bad = "tool not finite or its quaternion zero";
    }
  }
  for (int j = 0; j < 6; ++j) {
    limits[j] = options.jointRange.enable ? RangeOfMotion{options.jointRange.rangeValues[j].minValue,
                                                          options.jointRange.rangeValues[j].maxValue}
                                          : RangeOfMotion{-2 * kPi, 2 * kPi};
    if (!(std::isfinite(limits[j].minValue) && std::isfinite(limits[j].maxValue) &&
          limits[j].minValue < limits[j].maxValue)) {
      bad = "joint range not usable";
    }
  }
  if (!positiveLimits(options.velocity) || !positiveLimits(options.effort)) bad = "velocity or effort not positive";
  // XML has no way to write them, not even escaped.
  for (unsigned char ch : options.robotName) {
    if (ch < 0x20) bad = "robot name holds a control character";
  }
  if (bad != nullptr) logPrint(LL_ERROR, "sdk log: ArmKinematics::urdf: %s.", bad);
  return bad == nullptr;
}

std::string header(const char* modelName, bool calibrated, bool reportedLengths) {
  std::string source = calibrated ? "calibrated: the model's table with the arm's calibration deltas"
                                  : (reportedLengths ? "the lengths its controller reports" : "nominal lengths");
  std::string text =
      "<?xml version=\"1.0\"?>\n<!--\n  " + std::string(modelName) + " (" + source +
      "), generated by the ruko SDK from the\n"
      "  chain its forward kinematics computes. Joint values are the controller's joint angles\n"
      "  (radians); tool0 is the flange frame of the library's poses, in base_link; lengths in metres.\n";
  if (calibrated) {
    text +=
        "  Every calibration delta is expressed: a, d, alpha and the zero offset of each joint and the tilt of\n"
        "  joints 3 and 4 are in the joint origins. Residual: rounding only (below 1e-12 m and 1e-12 rad).\n";
  }
  text +=
      "  Limits: position from the joint range; velocity as given (default: the highest joint speed a move\n"
      "  accepts, not a rating); effort as given (default: a placeholder). No inertia: add your own.\n-->\n";
  return text;
}

}  // namespace

int ArmKinematics::urdf(std::string& description) const {
  return urdf(description, UrdfOptions());
}

int ArmKinematics::urdf(std::string& description, const UrdfOptions& options) const {
  const Model* model = usable("urdf");
  if (model == nullptr) return rn::ErrCode_ParamError;
  RangeOfMotion limits[6];
  if (!usableOptions(options, limits)) return rn::ErrCode_ParamError;
  if (!model->params.k_series_robot) {
    logPrint(LL_ERROR, "sdk log: ArmKinematics::urdf: model %s has no closed-form kinematics.", model->name);
    return rn::ErrCode_FkFailed;
  }

  const Chain chain = chainOf(model->params);
  const double radius = linkRadius(chain);
  // Lengths other than the model's own row: reported by a controller.
  ArmKinematics nominal(model->robotType);
  const rn::RobotDhPara own = nominal.dhPara(), used = dhPara();
  const bool reported = own.A3 != used.A3 || own.A4 != used.A4 || own.D1 != used.D1 || own.D2 != used.D2 ||
                        own.D5 != used.D5 || own.D6 != used.D6;

  std::string text = header(model->name, model->params.dh_real, reported);
  text += "<robot name=\"" + xmlEscaped(options.robotName.empty() ? model->name : options.robotName) + "\">\n";
  const double zero[3] = {0, 0, 0};
  for (int i = 0; i <= 6; ++i) {
    // Link i carries its joint's housing and the two parts (along X, then along Z) that lead to the next joint.
    const std::string name = i == 0 ? "base_link" : "link" + std::to_string(i);
    std::vector<std::string> shapes;
    if (i > 0) shapes.push_back(housing(radius));
    if (i < 6) {
      shapes.push_back(segment(zero, chain.corner[i].t, radius));
      shapes.push_back(segment(chain.corner[i].t, chain.origin[i].t, radius));
    }
    text += link(name, shapes);
    if (i == 6) break;
    const std::string joint = "joint" + std::to_string(i + 1);
    text += "  <joint name=\"" + joint + "\" type=\"revolute\">\n    <parent link=\"" + name +
            "\"/>\n    <child link=\"link" + std::to_string(i + 1) + "\"/>\n    " + originOf(chain.origin[i]) +
            "\n    <axis xyz=\"0 0 1\"/>\n    <limit lower=\"" + number(limits[i].minValue) + "\" upper=\"" +
            number(limits[i].maxValue) + "\" velocity=\"" + number(options.velocity[i]) + "\" effort=\"" +
            number(options.effort[i]) + "\"/>\n  </joint>\n";
  }
  const Transform identity;
  text += fixedJoint("flange_joint", "link6", "flange", identity) + link("flange", {});
  if (options.withTool) {
    Transform tool;
    Ikfunc::QuaternionToOriMatrix(toInternal(options.tool.toolInEndOrientation), tool.R);
    tool.t[0] = options.tool.toolInEndPosition.x;
    tool.t[1] = options.tool.toolInEndPosition.y;
    tool.t[2] = options.tool.toolInEndPosition.z;
    text += fixedJoint("tool0_joint", "flange", "tool0", identity) +
            link("tool0", {segment(zero, tool.t, radius * 0.35)}) + fixedJoint("tcp_joint", "tool0", "tcp", tool) +
            link("tcp", {});
  } else {
    text += fixedJoint("tool0_joint", "flange", "tool0", identity) + link("tool0", {});
  }
  text += "</robot>\n";
  description = std::move(text);
  return rn::ErrnoSucc;
}

}  // namespace ruko
