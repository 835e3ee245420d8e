/*
 * Checks StlParser on binary and ASCII STL input built by the test fixtures. parseBytes turns
 * bytes into an ImportedPrintData with a rough weight, geometry metadata and warnings. parseFile
 * reads from disk in pieces and must give the same record. readBinary exposes the bounding box on
 * its own. Weight is volume in cm³ times 1.24 density times 0.2 infill, so a 10 mm cube of 1 cm³
 * gives 0.248, shown as "0.25".
 */
#include "core/file_import/parsers/stl_parser.h"

#include "import_fixtures.h"
#include "record_text.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plivan {
namespace {

using test::cube;

// Expected on every parse that finds geometry, because an STL file carries no slicing or time
// data.
const QString kTimeWarning = QStringLiteral(
    "Süreyi dilimleyiciden girmeniz gerekir (STL dosyasında dilimleme ve süre bilgisi yer almaz).");

// One table row holds the expected binary detection, triangle count, volume, x width, printed
// weight and warnings; a NaN volume marks a case that must fail to parse.
struct StlCase {
  const char* name;
  QByteArray bytes;
  bool binary;
  long long triangles;
  double volumeMm3;
  double width;
  const char* weight;
  test::Texts warnings;
};

TEST(StlParserTest, ReadsVolumeBoxAndWeight) {
  const auto nan = std::numeric_limits<float>::quiet_NaN();
  auto tenCube = cube(10);
  std::vector<test::Triangle> sevenVertices = cube(10);
  const QByteArray ascii = test::asciiStl(cube(10));
  // The seven vertex lines form two triangles, both through the origin, so the volume is 0. The
  // seventh vertex is left out, which keeps the width at 10 instead of 99.
  const QByteArray asciiSeven =
      "solid s\nvertex 0 0 0\nvertex 10 0 0\nvertex 0 10 0\n  vertex  0 0 0 \nvertex 0 10 0\n"
      "vertex 0 0 10\nvertex 99 99 99\nendsolid\n" +
      QByteArray(20, ' ');
  auto withNan = cube(10);
  // The x coordinate of the first vertex of the first triangle.
  withNan[0][0][0] = nan;
  // A header starting with "solid" must still be read as binary, and a declared count of 1000 over
  // 12 stored triangles yields 12. The 1200 mm cube gives 1.728e6 cm³ × 1.24 × 0.2 = 428544 g plus
  // the over-one-metre warning. 83 bytes is shorter than the 84-byte binary header with its count,
  // so it is refused as corrupt.
  const StlCase cases[] = {
      {"binary cube", test::binaryStl(tenCube), true, 12, 1000, 10, "0.25", {kTimeWarning}},
      {"reversed winding",
       test::binaryStl(test::reversed(tenCube)),
       true,
       12,
       1000,
       10,
       "0.25",
       {kTimeWarning}},
      {"ascii cube", ascii, false, 12, 1000, 10, "0.25", {kTimeWarning}},
      {"binary with a solid header",
       test::binaryStl(tenCube, "solid but binary"),
       true,
       12,
       1000,
       10,
       "0.25",
       {kTimeWarning}},
      {"declares 1000, holds 12",
       test::binaryStl(tenCube, QByteArray(80, ' '), 1000),
       true,
       12,
       1000,
       10,
       "0.25",
       {kTimeWarning}},
      {"seven vertex lines", asciiSeven, false, 2, 0, 10, "0", {kTimeWarning}},
      {"oversized",
       test::binaryStl(cube(1200)),
       true,
       12,
       1.728e9,
       1200,
       "428544",
       {kTimeWarning,
        QStringLiteral("Model boyutları 1 metreden büyük (1200x1200x1200 mm). Birimin milimetre "
                       "olduğunu doğrulayın.")}},
      {"count 0",
       test::binaryStl({}, QByteArray(80, ' '), 0),
       true,
       0,
       0,
       0,
       "0",
       {QStringLiteral("STL dosyasında geçerli üçgen geometrisi bulunamadı.")}},
      {"83 bytes",
       QByteArray(83, 'a'),
       false,
       0,
       0,
       0,
       "0",
       {QStringLiteral("Bozuk veya çok kısa STL dosyası.")}},
      {"nan vertex", test::binaryStl(withNan), true, 12, std::nan(""), std::nan(""), "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StlParser::isBinaryStl(c.bytes), c.binary);
    const ImportedPrintData r = StlParser::parseBytes(c.bytes, QStringLiteral("m.stl"));
    EXPECT_EQ(r.format(), SlicerFormat::stl);
    EXPECT_FALSE(r.slicerName().has_value());
    EXPECT_FALSE(r.duration().has_value());
    // A failing case checks only the prefix of its single warning, since the rest carries the
    // error text.
    if (std::isnan(c.volumeMm3)) {
      ASSERT_EQ(r.warnings().size(), 1);
      EXPECT_TRUE(r.warnings().first().startsWith(QStringLiteral("STL dosyası çözümlenemedi: ")));
      continue;
    }
    EXPECT_EQ(r.warnings(), test::texts(c.warnings));
    EXPECT_EQ(r.totalWeightGrams().toStdString(), c.weight);
    // With no triangles the record keeps no metadata at all.
    if (c.triangles == 0) {
      EXPECT_TRUE(r.rawMetadata().empty());
      continue;
    }
    const auto& meta = r.rawMetadata();
    EXPECT_EQ(meta["triangleCount"].get<long long>(), c.triangles);
    // The tolerances scale with the volume, so the 1.728e9 mm³ case is compared relatively.
    EXPECT_NEAR(meta["volumeMm3"].get<double>(), c.volumeMm3, c.volumeMm3 * 1e-9);
    EXPECT_NEAR(meta["volumeCm3"].get<double>(), c.volumeMm3 / 1000, c.volumeMm3 * 1e-12);
    EXPECT_DOUBLE_EQ(meta["widthMm"].get<double>(), c.width);
    EXPECT_EQ(meta["isBinary"].get<bool>(), c.binary);
    EXPECT_EQ(r.sourceLabel(), PrintDataSourceLabel::roughEstimate);
    // weightsText is compared only when the record reports a weight.
    EXPECT_EQ(test::weightsText(r), r.hasWeight() ? c.weight : "");
  }
}

// A NaN in one y coordinate poisons only the depth. Width and height stay 10, and the NaN does not
// mark the model oversized.
TEST(StlParserTest, NanCoordinateMakesItsBoundNan) {
  auto mesh = cube(10);
  mesh[3][1][1] = std::numeric_limits<float>::quiet_NaN();  // a y coordinate
  const auto geometry = StlParser::readBinary(test::binaryStl(mesh));
  ASSERT_TRUE(geometry.has_value());
  EXPECT_TRUE(std::isnan(geometry->depthMm));
  EXPECT_DOUBLE_EQ(geometry->widthMm, 10);
  EXPECT_DOUBLE_EQ(geometry->heightMm, 10);
  EXPECT_FALSE(geometry->isOversized);
}

TEST(StlParserTest, ParseFileReadsTheWholeFile) {
  QTemporaryDir dir;
  // A 20 mm cube offset by 5 mm on each axis gives 8000 mm³, and the upper-case extension is kept
  // in the file name.
  const QString path = test::writeFile(dir, QStringLiteral("cube.STL"), test::binaryStl(cube(20, {5, 5, 5})));
  const ImportedPrintData r = runTask(StlParser::parseFile(path));
  EXPECT_EQ(r.fileName(), QStringLiteral("cube.STL"));
  EXPECT_EQ(r.totalWeightGrams().toStdString(), "1.98");  // 8 cm³ × 1.24 × 0.2
  // The dump fixes both the keys and their order.
  EXPECT_EQ(r.rawMetadata().dump(),
            R"({"volumeCm3":8.0,"volumeMm3":8000.0,"triangleCount":12,"widthMm":20.0,"depthMm":20.0,)"
            R"("heightMm":20.0,"isBinary":true,"density":1.24,"infillRatio":0.2})");
  // A missing file yields a single warning that names the full path.
  const QString missing = dir.filePath(QStringLiteral("none.stl"));
  EXPECT_EQ(runTask(StlParser::parseFile(missing)).warnings(),
            QStringList{QStringLiteral("Dosya bulunamadı: ") + missing});
}

// Each case is parsed both from memory and from a file read in pieces, and every part of the two
// records must agree.
TEST(StlParserTest, FilesReadInPiecesGiveTheSameRecordAsBytes) {
  QTemporaryDir dir;
  QByteArray ascii = test::asciiStl(cube(10));
  QByteArray padded = ascii;
  // 1.5 MiB of spaces before the first facet makes the lines that follow cross read-buffer
  // boundaries.
  padded.insert(ascii.indexOf("  facet"),
                QByteArray(1536 * 1024, ' ') + "comment\n");  // lines across buffers
  QByteArray overlong = ascii;
  // The "vertex" text sits at the end of an overlong line and must not count, so the cube keeps
  // its 12 triangles.
  overlong.insert(ascii.indexOf("  facet"), "x" + QByteArray(1536 * 1024, 'x') + "vertex 500 500 500\n");
  QByteArray manyFacets = test::asciiStl(cube(1, {0, 0, 0}));
  // 4000 unit cubes spaced 2 mm apart along x, with 12 triangles each, give 48000 triangles spread
  // over many buffers.
  for (int i = 1; i < 4000; ++i) manyFacets += test::asciiStl(cube(1, {float(i) * 2, 0, 0})).mid(11);
  // Cutting at 84 + 50 × 11 + 20 bytes keeps 11 whole 50-byte records and part of the twelfth, so
  // 11 triangles are read.
  const struct {
    const char* name;
    QByteArray bytes;
    long long triangles;
  } cases[] = {
      {"ascii padded", padded, 12},
      {"ascii overlong line", overlong, 12},
      {"ascii of many buffers", manyFacets, 48000},
      {"binary cut short", test::binaryStl(cube(10)).left(84 + 50 * 11 + 20), 11},
      {"binary with a solid header", test::binaryStl(cube(10), "solid x"), 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportedPrintData fromBytes = StlParser::parseBytes(c.bytes, QStringLiteral("m.stl"));
    const ImportedPrintData fromFile =
        runTask(StlParser::parseFile(test::writeFile(dir, QStringLiteral("m.stl"), c.bytes)));
    EXPECT_EQ(fromBytes.rawMetadata()["triangleCount"].get<long long>(), c.triangles);
    EXPECT_EQ(fromFile.rawMetadata().dump(), fromBytes.rawMetadata().dump());
    EXPECT_EQ(fromFile.totalWeightGrams(), fromBytes.totalWeightGrams());
    EXPECT_EQ(fromFile.warnings(), fromBytes.warnings());
  }
}

}  // namespace
}  // namespace plivan
