/*
 * Checks the robot model catalogue and the process-wide kinematic parameter store against a
 * catalogue written out in the test. Model values select rows of link lengths through
 * Ikfunc::SetDhParaLen. setDhParameters, RobotUtilService::setRobotDhParam, getDhPara and
 * modifyDhParaLen then override, report or shift those lengths. setRobotSystemCalibParam stores
 * per-joint calibration deltas whose units depend on a version code. Each TEST_F runs inside
 * KinematicStoreTest, so the store is put back afterwards and the test's log lines can be counted.
 * A refused input is detected by comparing the handle from ruko::kinematicParams() before and
 * after the call; it stays equal when nothing new was published.
 */
#include "kinematics/robot_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "geometry/robotutilservice.h"
#include "kinematics/ikfunc.h"
#include "kinematics/kinematic_store.h"
#include "log_capture.h"
#include "ruko_sdk/robot_error.h"
#include "ruko_sdk/robot_parameter_types.h"
#include "ruko_sdk/robot_status_types.h"
#include "util/log.h"
#include "util/server_version_code.h"

namespace pub = ruko_robot_namespace;

namespace {

// The default DH table is compared with EXPECT_EQ against multiples of this value, so it must
// round to the same double as the pi used to build that table.
constexpr double kPi = 3.14159265358979323846;
// Non-finite inputs for the refusal tests; they are passed in as inputs and are not used as
// expected values, since NaN never equals itself.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct Lengths {
  // d4 comes last in the aggregate, so each brace row in kModels lists it seventh: -0.019 for
  // ruko_m01 and ruko_m06, 0 for the others.
  double a2, a3, d1, d2, d5, d6, d4;
};

struct ModelCase {
  // The integer value of the model enumerator, cast to ruko_robot_type when selecting; the values
  // are not contiguous (501 to 503 and 901, 902 sit among the small numbers).
  int value;
  const char* name;
  // False entries are expected to keep the previous lengths and clear k_series_robot; their empty
  // row is value-initialised to zeros and is not read by any test.
  bool analytic;
  Lengths row;  // for analytic models
};

// The catalogue as the controller documents it, written out independently of the
// library's tables.
const ModelCase kModels[] = {
    {0, "ruko_m01", true, {0.408, 0.376, 0.0985, 0.1215, 0.1025, 0.094, -0.019}},
    {1, "ruko_m02", true, {0.552, 0.495, 0.1632, 0.178, 0.1025, 0.094, 0}},
    {2, "ruko_m03", true, {0.647, 0.6005, 0.1632, 0.2013, 0.1025, 0.094, 0}},
    {3, "ruko_m04", true, {0.229, 0.2015, 0.1395, 0.11055, 0.08955, 0.09055, 0}},
    {4, "ruko_m05", true, {0.266, 0.2565, 0.157, 0.119, 0.1025, 0.094, 0}},
    {5, "ruko_m06", true, {0.245, 0.215, 0.1215, 0.1215, 0.1025, 0.094, -0.019}},
    {501, "ruko_m07", true, {0.408, 0.376, 0.1278, 0.1455, 0.1265, 0.118, 0}},
    {502, "ruko_m08", true, {0.368, 0.316, 0.122, 0.1215, 0.1025, 0.094, 0}},
    {503, "ruko_m09", true, {0.408, 0.376, 0.0985, 0.1215, 0.1025, 0.114, 0}},
    {6, "ruko_m10", true, {0.608, 0.6395, 0.122, 0.1215, 0.1025, 0.094, 0}},
    {7, "ruko_m11", true, {0.58, 0.5525, 0.163, 0.191, 0.1175, 0.1035, 0}},
    {8, "ruko_m12", true, {0.48, 0.37, 0.163, 0.191, 0.1175, 0.1035, 0}},
    {9, "ruko_m13", true, {0.803, 0.72, 0.1855, 0.177, 0.127, 0.1063, 0}},
    {901, "ruko_m14", true, {0.703, 0.67, 0.1955, 0.1935, 0.127, 0.1063, 0}},
    {902, "ruko_m15", true, {0.803, 0.72, 0.1955, 0.1935, 0.127, 0.1063, 0}},
    {10, "ruko_m16", true, {0.5, 0.473, 0.1955, 0.214, 0.127, 0.119, 0}},
    {11, "ruko_m17", false, {}},
    {12, "ruko_m18", false, {}},
    {20, "ruko_m19", false, {}},
};

// Index 4 is the ruko_m05 entry, so reordering kModels would change which row this names; ruko_m05
// serves as the known starting model in several tests.
const Lengths kM05 = kModels[4].row;

// Exact comparison: each length must arrive as the very double written in the row, with no
// arithmetic on the way.
void expectLengths(const ruko::KinematicParams& p, const Lengths& l) {
  EXPECT_EQ(p.a2, l.a2);
  EXPECT_EQ(p.a3, l.a3);
  EXPECT_EQ(p.d1, l.d1);
  EXPECT_EQ(p.d2, l.d2);
  EXPECT_EQ(p.d5, l.d5);
  EXPECT_EQ(p.d6, l.d6);
  EXPECT_EQ(p.d4, l.d4);
}

// The chain FK's table follows the selected row (a of joints 3, 4; d of 1, 2, 5, 6).
void expectDhVectorRow(const ruko::KinematicParams& p, const Lengths& l) {
  // dh_vector holds four blocks of six; a values start at index 12 and d values at 18, so a2, the
  // a of joint 3, sits at 12 + 2 = 14 and d5 at 18 + 4 = 22.
  EXPECT_EQ(p.dh_vector[14], l.a2);
  EXPECT_EQ(p.dh_vector[15], l.a3);
  EXPECT_EQ(p.dh_vector[18], l.d1);
  EXPECT_EQ(p.dh_vector[19], l.d2);
  EXPECT_EQ(p.dh_vector[22], l.d5);
  EXPECT_EQ(p.dh_vector[23], l.d6);
}

// Every test leaves the process-wide store as it found it.
class KinematicStoreTest : public ::testing::Test {
 protected:
  // Declared before log_, so it is constructed first and destroyed last, after the log capture has
  // ended.
  ruko::ScopedKinematicParamsRestore restore_;
  // Tests call clear() right before the step under inspection, so lines from earlier selections
  // are not counted.
  ruko::test::LogCapture log_;
};

}  // namespace

TEST(RobotModels, NameMapHoldsExactlyTheCatalogue) {
  // 19 is the number of kModels entries; with each of them found exactly once below, the size
  // check rules out any extra key.
  EXPECT_EQ(RUKO_ROBOT_NAME.size(), 19u);
  for (const auto& m : kModels) {
    ASSERT_EQ(RUKO_ROBOT_NAME.count(m.value), 1u) << m.value;
    EXPECT_EQ(RUKO_ROBOT_NAME.at(m.value), m.name);
  }
  // The enumerator ruko_robot_type_num is not itself a model and has no name.
  EXPECT_EQ(RUKO_ROBOT_NAME.count(ruko_robot_type_num), 0u);
}

// The public robot type and the kinematics' model numbers are one set of values.
static_assert(static_cast<int>(pub::ROBOT_M07) == ruko_m07, "");
static_assert(static_cast<int>(pub::ROBOT_M15) == ruko_m15, "");
static_assert(static_cast<int>(pub::ROBOT_M19) == ruko_m19, "");
// With int as the fixed underlying type, casting values such as -1 or 100000 to ruko_robot_type is
// well defined, which the refusal test relies on.
static_assert(std::is_same<std::underlying_type<ruko_robot_type>::type, int>::value, "");

TEST(RobotModels, InitialStateIsTheDefaultRow) {
  // Value-initialised parameters, with no selection made, must already equal the ruko_m01 row and
  // the DH table built from it.
  const ruko::KinematicParams p{};
  EXPECT_EQ(p.robot_type, 0);
  expectLengths(p, kModels[0].row);
  // Joint 2's d agrees with the closed form's d2 from the start.
  const double expectedDh[24] = {kPi, -kPi / 2, 0,     -kPi / 2, 0, 0, 0,      -kPi / 2, kPi, kPi, -kPi / 2, kPi / 2,
                                 0,   0,        0.408, 0.376,    0, 0, 0.0985, 0.1215,   0,   0,   0.1025,   0.094};
  // Exact equality here, including the multiples of kPi.
  for (int i = 0; i < 24; ++i) EXPECT_EQ(p.dh_vector[i], expectedDh[i]) << i;
  // Stays false until a calibration block is stored;
  // AllZeroCalibrationStillSwitchesToTheCalibratedChain checks the switch.
  EXPECT_FALSE(p.dh_real);
  EXPECT_TRUE(p.k_series_robot);
  EXPECT_FALSE(p.joint6Rot360);
  EXPECT_FALSE(p.joint1Rot360);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(p.RobotSystemParamCalib.dA[i], 0.0f);
    EXPECT_EQ(p.RobotSystemParamCalib.dBeta[i], 0.0f);
  }
}

TEST_F(KinematicStoreTest, SelectsEveryAnalyticModelByValue) {
  for (const auto& m : kModels) {
    if (!m.analytic) continue;
    SCOPED_TRACE(m.name);
    // Cleared per model, so the counts below belong to this selection alone.
    log_.clear();
    ASSERT_TRUE(Ikfunc::SetDhParaLen(static_cast<ruko_robot_type>(m.value)));
    const auto p = ruko::kinematicParams();
    EXPECT_EQ(p->robot_type, m.value);
    // The free getter must agree with the stored robot_type after every selection.
    EXPECT_EQ(getRobotType(), m.value);
    EXPECT_TRUE(p->k_series_robot);
    expectLengths(*p, m.row);
    expectDhVectorRow(*p, m.row);
    EXPECT_EQ(log_.count(std::string("set robot successfully, robot name: ") + m.name, LL_INFO), 1);
    // Only the model without a row of its own warns, with its value.
    EXPECT_EQ(log_.count("Ikfunc::SetDhParaLen unkown robottype[", LL_WARN), m.value == 0 ? 1 : 0);
  }
}

TEST_F(KinematicStoreTest, DefaultRowWarnsBeforeTheSuccessLine) {
  // Selecting ruko_m05 first makes the ruko_m01 selection a real change, and clearing afterwards
  // leaves only the lines of that selection.
  Ikfunc::SetDhParaLen(ruko_m05);
  log_.clear();
  ASSERT_TRUE(Ikfunc::SetDhParaLen(ruko_m01));
  const auto lines = log_.lines();
  // Exactly two lines: the warning naming value 0 first, then the success line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Ikfunc::SetDhParaLen unkown robottype[0]");
  EXPECT_EQ(lines[1].text, "set robot successfully, robot name: ruko_m01");
  // The warning still leads to the m01 row, including its nonzero d4.
  EXPECT_EQ(ruko::kinematicParams()->d4, -0.019);
}

TEST_F(KinematicStoreTest, ModelsOutsideTheAnalyticSetKeepThePreviousLengths) {
  for (const auto& m : kModels) {
    if (m.analytic) continue;
    SCOPED_TRACE(m.name);
    // Reset on every pass, so the lengths left behind are known even though the previous pass
    // ended on ruko_m02.
    ASSERT_TRUE(Ikfunc::SetDhParaLen(ruko_m05));
    // Accepted, yet it changes neither robot_type nor any length; only k_series_robot drops to
    // false.
    ASSERT_TRUE(Ikfunc::SetDhParaLen(static_cast<ruko_robot_type>(m.value)));
    const auto p = ruko::kinematicParams();
    EXPECT_FALSE(p->k_series_robot);
    EXPECT_EQ(p->robot_type, ruko_m05);
    expectLengths(*p, kM05);
    expectDhVectorRow(*p, kM05);
    // Selecting an analytic model again restores the flag.
    ASSERT_TRUE(Ikfunc::SetDhParaLen(ruko_m02));
    EXPECT_TRUE(ruko::kinematicParams()->k_series_robot);
  }
}

TEST_F(KinematicStoreTest, ByNameSetUpChangesNothing) {
  const auto before = ruko::kinematicParams();
  for (const auto& m : kModels) {
    // Every catalogue name is accepted with an empty second argument, and the handle check below
    // shows none of them published anything.
    EXPECT_TRUE(Ikfunc::SetRobotType(RUKO_ROBOT_NAME.at(m.value), ""));
  }
  EXPECT_EQ(ruko::kinematicParams(), before);
}

TEST_F(KinematicStoreTest, UnknownModelValuesAreRefusedAndChangeNothing) {
  ASSERT_TRUE(Ikfunc::SetDhParaLen(ruko_m05));
  const auto before = ruko::kinematicParams();
  // Values just outside each group of model numbers: below 0, after 12, before 20, the count
  // enumerator, around 501 to 503 and around 901 to 902, plus one far away.
  const int unknown[] = {-1, 13, 19, ruko_robot_type_num, 500, 504, 900, 903, 100000};
  for (int value : unknown) {
    SCOPED_TRACE(value);
    log_.clear();
    EXPECT_FALSE(Ikfunc::SetDhParaLen(static_cast<ruko_robot_type>(value)));
    EXPECT_FALSE(Ikfunc::setDhParameters(static_cast<ruko_robot_type>(value), 1, 1, 1, 1, 1, 1));
    // Its result is not examined; its refusal shows up as the third failure warning counted below.
    RobotUtilService::setRobotDhParam(value, pub::RobotDhPara{1, 1, 1, 1, 1, 1, {}, {}, {}, {}});
    EXPECT_EQ(ruko::kinematicParams(), before);  // nothing was published
    // One failure warning from each of the three entry points above.
    EXPECT_EQ(log_.count("set robot failed, robot name: ", LL_WARN), 3);
    EXPECT_EQ(log_.count("set robot successfully", -1), 0);
  }
}

TEST_F(KinematicStoreTest, GetDhParaReportsD2RelativeToD4OnRequest) {
  ASSERT_TRUE(Ikfunc::SetDhParaLen(ruko_m01));
  // Only d4 needs a value before the call; the other six are pure outputs.
  double a2, a3, d1, d2, d5, d6, d4 = 0;
  getDhPara(a2, a3, d1, d2, d5, d6, &d4);
  // With a d4 pointer, d2 comes back as d2 - d4: 0.1215 - (-0.019) = 0.1405, up to the rounding of
  // that subtraction, hence DOUBLE_EQ.
  EXPECT_DOUBLE_EQ(d2, 0.1405);
  EXPECT_EQ(d4, -0.019);
  // Without the pointer, d2 is the stored value itself.
  getDhPara(a2, a3, d1, d2, d5, d6, nullptr);
  EXPECT_EQ(d2, 0.1215);
  EXPECT_EQ(a2, 0.408);
  EXPECT_EQ(d6, 0.094);
}

TEST_F(KinematicStoreTest, ModifyDhParaLenMovesD2WithD4) {
  ASSERT_TRUE(Ikfunc::SetDhParaLen(ruko_m01));
  // The entries set to 9 (da[0], da[1], dd[2]) reach none of the seven lengths checked below; the
  // other deltas are powers of two, so converting them from float to double is exact.
  const float da[6] = {9, 9, 0.5f, 0.25f, 9, 9};
  const float dd[6] = {0.125f, 0.0625f, 9, 0.03125f, 1, 2};
  modifyDhParaLen(da, dd);
  const auto p = ruko::kinematicParams();
  EXPECT_EQ(p->a2, 0.408 + 0.5);
  EXPECT_EQ(p->a3, 0.376 + 0.25);
  EXPECT_EQ(p->d1, 0.0985 + 0.125);
  // d2 moves by dd[1] and also by dd[3], the delta d4 gets: 0.0625 + 0.03125 = 0.09375 added to
  // 0.1215.
  EXPECT_EQ(p->d2, 0.1215 + (0.0625 + 0.03125));
  // d4 takes dd[3] alone.
  EXPECT_EQ(p->d4, -0.019 + 0.03125);
  EXPECT_EQ(p->d5, 0.1025 + 1);
  EXPECT_EQ(p->d6, 0.094 + 2);
}

// Reported lengths replace the row's up to the single-precision rounding of each
// difference; the chain FK's table keeps the nominal row.
TEST_F(KinematicStoreTest, SetDhParametersOverridesEveryAnalyticModel) {
  for (const auto& m : kModels) {
    if (!m.analytic) continue;
    SCOPED_TRACE(m.name);
    const Lengths& r = m.row;
    // Offsets from a few tenths of a millimetre to a centimetre, different for each length, so a
    // swapped field would show.
    const double reported[6] = {r.a2 + 0.0013, r.a3 - 0.0021, r.d1 + 0.0007,
                                r.d2 - 0.0011, r.d5 + 0.0003, r.d6 + 0.0101};
    ASSERT_TRUE(Ikfunc::setDhParameters(static_cast<ruko_robot_type>(m.value), reported[0], reported[1], reported[2],
                                        reported[3], reported[4], reported[5]));
    const auto p = ruko::kinematicParams();
    const double nominal[6] = {r.a2, r.a3, r.d1, r.d2, r.d5, r.d6};
    const double stored[6] = {p->a2, p->a3, p->d1, p->d2, p->d5, p->d6};
    for (int i = 0; i < 6; ++i) {
      // Each stored length is the row value plus the reported-minus-nominal difference rounded
      // once to float; for ruko_m01's a2 that is 0.408 plus float(0.0013) widened back to double.
      EXPECT_EQ(stored[i], nominal[i] + static_cast<double>(static_cast<float>(reported[i] - nominal[i]))) << i;
    }
    // setDhParameters takes no d4, so the row's d4 survives.
    EXPECT_EQ(p->d4, r.d4);
    EXPECT_EQ(p->robot_type, m.value);
    expectDhVectorRow(*p, r);
  }
}

TEST_F(KinematicStoreTest, SetDhParametersWithRowValuesKeepsTheRowExactly) {
  // Reported values equal to the row give differences of 0, which survive the float rounding
  // exactly.
  ASSERT_TRUE(Ikfunc::setDhParameters(ruko_m05, 0.266, 0.2565, 0.157, 0.119, 0.1025, 0.094));
  expectLengths(*ruko::kinematicParams(), kM05);
}

TEST_F(KinematicStoreTest, SetDhParametersRoundsTheDifferenceToSinglePrecision) {
  ASSERT_TRUE(Ikfunc::setDhParameters(ruko_m05, 0.266, 0.2565, 0.157, 0.12, 0.1025, 0.094));
  const double d2 = ruko::kinematicParams()->d2;
  // The difference 0.12 - 0.119 is about 0.001, where half a float step is about 5.8e-11, so the
  // stored d2 misses 0.12 yet stays within 1e-10.
  EXPECT_EQ(d2, 0.119 + static_cast<double>(static_cast<float>(0.12 - 0.119)));
  EXPECT_NE(d2, 0.12);
  EXPECT_NEAR(d2, 0.12, 1e-10);
}

TEST_F(KinematicStoreTest, RobotDhParamUsesOnlyTheSixLengths) {
  pub::RobotDhPara dh{};
  // A3 and A4 feed a2 and a3; D1, D2, D5 and D6 feed the lengths of the same names.
  dh.A3 = 0.266;
  dh.A4 = 0.2565;
  dh.D1 = 0.157;
  dh.D2 = 0.119;
  dh.D5 = 0.1025;
  dh.D6 = 0.094;
  // Every per-joint array is filled with 123; the expectations show none of it reaches the lengths
  // or the DH row.
  for (int i = 0; i < 6; ++i) dh.alpha[i] = dh.a[i] = dh.d[i] = dh.theta[i] = 123.0;
  RobotUtilService::setRobotDhParam(ruko_m05, dh);
  const auto p = ruko::kinematicParams();
  expectLengths(*p, kM05);
  expectDhVectorRow(*p, kM05);
}

TEST_F(KinematicStoreTest, NonFiniteLengthsAreRefusedAndChangeNothing) {
  ASSERT_TRUE(Ikfunc::SetDhParaLen(ruko_m02));
  const auto before = ruko::kinematicParams();
  for (int field = 0; field < 6; ++field) {
    // Each bad value is tried in each of the six length positions, 24 refused calls in all.
    for (double bad : {kNaN, kInf, -kInf, 1e300 /* overflows single precision */}) {
      SCOPED_TRACE(testing::Message() << "field " << field << " value " << bad);
      double v[6] = {0.266, 0.2565, 0.157, 0.119, 0.1025, 0.094};
      v[field] = bad;
      log_.clear();
      EXPECT_FALSE(Ikfunc::setDhParameters(ruko_m05, v[0], v[1], v[2], v[3], v[4], v[5]));
      EXPECT_EQ(ruko::kinematicParams(), before);
      EXPECT_EQ(log_.count("Ikfunc::setDhParameters refused non-finite lengths", LL_ERROR), 1);
      EXPECT_EQ(log_.count("set robot successfully"), 0);
    }
  }
  // A NaN length through the lower-level setter and an infinite float delta through
  // modifyDhParaLen; only the unchanged handle is checked, not their results.
  setDhParaLen(ruko_m05, 0.1, 0.1, kNaN, 0.1, 0.1, 0.1, 0);
  const float hugeDelta[6] = {0, 0, std::numeric_limits<float>::infinity(), 0, 0, 0};
  const float zero[6] = {};
  modifyDhParaLen(hugeDelta, zero);
  EXPECT_EQ(ruko::kinematicParams(), before);
}

// ---- Calibration deltas ----------------------------------------------------------------

namespace {

using KinematicsBlock = pub::RobotKinematicsParameters;

// Joint i gets the base value times i + 1, so joint 1 holds the base and joint 6 six times it;
// dratio is set to 777 and no expectation reads it.
KinematicsBlock block(double da, double dd, double dalpha, double dtheta, double dbeta) {
  KinematicsBlock b{};
  for (int i = 0; i < 6; ++i) {
    b.da[i] = da * (i + 1);
    b.dd[i] = dd * (i + 1);
    b.dalpha[i] = dalpha * (i + 1);
    b.dtheta[i] = dtheta * (i + 1);
    b.dbeta[i] = dbeta * (i + 1);
    b.dratio[i] = 777;
  }
  return b;
}

}  // namespace

TEST_F(KinematicStoreTest, CalibrationUnitsFollowTheVersionCode) {
  const double degree = kPi / 180;
  const struct {
    int versionCode;
    KinematicsBlock in;
    // Expected first-joint values (each joint i scales by i + 1 before conversion).
    double dA, dD, dAlpha, dTheta, dBeta;
  } cases[] = {
      // Up to 4.5.0: micrometres and 1e-4 degrees.
      {0, block(1000, -500, 10000, 20000, -5000), 0.001, -0.0005, degree, 2 * degree, -0.5 * degree},
      {4005000, block(1000, -500, 10000, 20000, -5000), 0.001, -0.0005, degree, 2 * degree, -0.5 * degree},
      // Later: metres and radians as they are.
      {4005001, block(0.001, -0.0005, 0.01, 0.02, -0.005), 0.001, -0.0005, 0.01, 0.02, -0.005},
      {5000000, block(0.001, -0.0005, 0.01, 0.02, -0.005), 0.001, -0.0005, 0.01, 0.02, -0.005},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.versionCode);
    log_.clear();
    // The version code is passed explicitly, so the server-wide code plays no part here.
    ASSERT_EQ(RobotUtilService::setRobotSystemCalibParam(c.in, c.versionCode), pub::ErrnoSucc);
    const auto p = ruko::kinematicParams();
    // A successful call switches to the calibrated chain.
    EXPECT_TRUE(p->dh_real);
    const RobotSystemParamCalib_S& k = p->RobotSystemParamCalib;
    for (int i = 0; i < 6; ++i) {
      // Integer inputs scale exactly; the conversions round once to single precision
      // (tolerance: two single-precision steps of the value).
      const double n = i + 1;
      // Legacy trace for joint 3: da 1000 * 3 = 3000 becomes 0.003 m, and dtheta 20000 * 3 = 60000
      // becomes 6 degrees, stored in radians.
      EXPECT_NEAR(k.dA[i], n * c.dA, 2e-7 * std::fabs(n * c.dA)) << i;
      EXPECT_NEAR(k.dD[i], n * c.dD, 2e-7 * std::fabs(n * c.dD)) << i;
      EXPECT_NEAR(k.dAlpha[i], n * c.dAlpha, 2e-7 * std::fabs(n * c.dAlpha)) << i;
      EXPECT_NEAR(k.dTheta[i], n * c.dTheta, 2e-7 * std::fabs(n * c.dTheta)) << i;
      EXPECT_NEAR(k.dBeta[i], n * c.dBeta, 2e-7 * std::fabs(n * c.dBeta)) << i;
    }
    // Seven info lines in all, among them the header, the dA, dD and dBeta lines and the closing
    // rule checked below; dA prints 0.001000 for joint 1 in both unit systems, so it is logged
    // after conversion.
    EXPECT_EQ(log_.count("", LL_INFO), 7);
    EXPECT_TRUE(log_.contains("--------------kinematicsParam--------------------"));
    EXPECT_TRUE(log_.contains("dA=0.001000,0.002000,0.003000,0.004000,0.005000,0.006000"));
    EXPECT_TRUE(log_.contains("dD=-0.000500,-0.001000,"));
    EXPECT_TRUE(log_.contains("dBeta="));
    EXPECT_TRUE(log_.contains("-------------------------------------------------"));
  }
}

TEST_F(KinematicStoreTest, CalibrationAtTheBoundaryUsesTheLegacyUnitsExactly) {
  KinematicsBlock b{};
  b.da[0] = 1000;
  b.dalpha[0] = 10000;
  // 4005000 is the last legacy code; the stored values must be exactly one float rounding of 0.001
  // m and of one degree in radians.
  ASSERT_EQ(RobotUtilService::setRobotSystemCalibParam(b, 4005000), pub::ErrnoSucc);
  const RobotSystemParamCalib_S& k = ruko::kinematicParams()->RobotSystemParamCalib;
  EXPECT_EQ(k.dA[0], static_cast<float>(0.001));
  EXPECT_EQ(k.dAlpha[0], static_cast<float>(kPi / 180));
}

TEST_F(KinematicStoreTest, CalibrationDefaultsToTheServerVersionCode) {
  KinematicsBlock b{};
  b.da[0] = 1000;
  // Without an explicit code the call reads the server version code, so the same 1000 is converted
  // under 4005000 and kept raw under 4005001.
  ruko::setServerVersionCode(4005000);
  RobotUtilService::setRobotSystemCalibParam(b);
  EXPECT_EQ(ruko::kinematicParams()->RobotSystemParamCalib.dA[0], static_cast<float>(0.001));
  ruko::setServerVersionCode(4005001);
  RobotUtilService::setRobotSystemCalibParam(b);
  EXPECT_EQ(ruko::kinematicParams()->RobotSystemParamCalib.dA[0], 1000.0f);
  // Puts the process-wide code back to 0, which the first calibration case shows to be a legacy
  // value.
  ruko::setServerVersionCode(0);
}

TEST_F(KinematicStoreTest, AllZeroCalibrationStillSwitchesToTheCalibratedChain) {
  // Relies on restore_ having left the default, uncalibrated parameters.
  ASSERT_FALSE(ruko::kinematicParams()->dh_real);
  // All-zero deltas are still stored and still set dh_real.
  EXPECT_EQ(RobotUtilService::setRobotSystemCalibParam(KinematicsBlock{}, 4005001), 0);
  EXPECT_TRUE(ruko::kinematicParams()->dh_real);
}

TEST_F(KinematicStoreTest, NonFiniteCalibrationIsRefusedAndChangesNothing) {
  const auto before = ruko::kinematicParams();
  const struct {
    int versionCode;
    double KinematicsBlock::*array;
    double value;
  } cases[] = {
      {4005001, nullptr, kNaN}, {4005001, nullptr, kInf},  {4005001, nullptr, 1e300},
      {4005000, nullptr, kNaN}, {4005000, nullptr, -kInf},
  };
  // Pointers to each of the five six-element delta arrays; each case writes its bad value into
  // index 3 of one array at a time, so 5 cases times 5 arrays give 25 refused calls.
  double(KinematicsBlock::*const arrays[])[6] = {&KinematicsBlock::da, &KinematicsBlock::dd, &KinematicsBlock::dalpha,
                                                 &KinematicsBlock::dtheta, &KinematicsBlock::dbeta};
  for (const auto& c : cases) {
    for (auto array : arrays) {
      KinematicsBlock b{};
      (b.*array)[3] = c.value;
      log_.clear();
      EXPECT_EQ(RobotUtilService::setRobotSystemCalibParam(b, c.versionCode), pub::ErrCode_ParamError);
      EXPECT_EQ(ruko::kinematicParams(), before);
      EXPECT_EQ(log_.count("", LL_ERROR), 1);
      // No info line, so the parameter dump is not printed for a refused block.
      EXPECT_EQ(log_.count("", LL_INFO), 0);
    }
  }
}

TEST_F(KinematicStoreTest, RotationFlagsAreStoredAndLogged) {
  const struct {
    // Setter and getter as plain function pointers, so one loop covers both joints and both
    // states.
    int (*set)(bool);
    bool (*get)();
    bool enable;
    const char* line;
  } cases[] = {
      {RobotUtilService::setJoint6Rot360, Ikfunc::joint6Rot360, true, "sdk log: enable joint6 360."},
      {RobotUtilService::setJoint6Rot360, Ikfunc::joint6Rot360, false, "sdk log: disable joint6 360."},
      {RobotUtilService::setJoint1Rot360, Ikfunc::joint1Rot360, true, "sdk log: enable joint1 360."},
      {RobotUtilService::setJoint1Rot360, Ikfunc::joint1Rot360, false, "sdk log: disenable joint1 360."},
  };
  for (const auto& c : cases) {
    log_.clear();
    EXPECT_EQ(c.set(c.enable), 0);
    EXPECT_EQ(c.get(), c.enable);
    const auto lines = log_.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LL_INFO);
    // Each switch logs exactly one info line, compared letter for letter.
    EXPECT_EQ(lines[0].text, c.line);
  }
}
