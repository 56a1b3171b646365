// What `cmake --install` lays out: each file where a Linux desktop looks for
// it, and each file in the form the desktop expects.
#include "RunProcess.h"

#include <QImage>
#include <QSvgRenderer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string BuildDir = VELMARIS_BUILD_DIR;
const std::string SourceDir = VELMARIS_SOURCE_DIR;
const std::string CMake = VELMARIS_CMAKE_COMMAND;
constexpr bool HaveProgram = VELMARIS_HAVE_PROGRAM;
constexpr bool HaveIcon = VELMARIS_HAVE_ICON;
// The build passes these paths and flags in as macros at compile time. HaveProgram and HaveIcon
// decide which tests below skip instead of failing. AppId names both the desktop entry file and
// the AppStream file.
const std::string AppId = "org.example.velmaris";

// Copies the raw bytes into a string. If the file cannot be opened, the stream inserts nothing and
// an empty string comes back, so a comparison with it fails instead of throwing.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Key=value lines of a desktop entry's main group.
std::map<std::string, std::string> DesktopKeys(const std::string& text)
{
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    bool inMain = false;
    // A line starting with '[' is a group header and turns collection on only for "[Desktop
    // Entry]". Any other header turns it off again. Lines without '=' are ignored, and a repeated
    // key keeps its last value.
    for (std::string line; std::getline(in, line);) {
        // Only the first '=' splits a line, so "Exec=a=b" gives key "Exec" and value "a=b".
        if (!line.empty() && line[0] == '[')
            inMain = line == "[Desktop Entry]";
        else if (const std::size_t eq = line.find('='); inMain && eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// All tests in this program share one install made in SetUpTestSuite. SetUp turns a failed install
// into a fatal failure of each test, so the output explains it instead of a string of missing-file
// errors.
class Installed : public testing::Test {
protected:
    // One install into a fresh prefix per test program.
    static void SetUpTestSuite()
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable buffer.
        // Afterwards it holds the name of the new directory. The install prefix is its "usr"
        // subdirectory.
        std::string pattern = (fs::temp_directory_path() / "velmaris-install-XXXXXX").string();
        // An ASSERT in this static function only returns from it, so a failed mkdtemp means the
        // install is never run.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Prefix = fs::path(pattern) / "usr";
        Install = RunProcess(CMake, { "--install", BuildDir, "--prefix", Prefix.string() });
    }
    // Removes the whole temporary directory, the parent of the prefix, not only "usr".
    static void TearDownTestSuite() { fs::remove_all(Prefix.parent_path()); }

    void SetUp() override { ASSERT_EQ(Install.ExitCode, 0) << Install.Out << Install.Err; }

    // Static, so every test and every parameter sees the same prefix and the same install result.
    static fs::path Prefix;
    static TProcessResult Install;
};

fs::path Installed::Prefix;
TProcessResult Installed::Install;

// ---- Files where a desktop looks for them --------------------------------

struct FileCase {
    // Relative path, joined to Prefix in the test.
    const char* path; // below the prefix
    bool executable;
    bool needsProgram; // installed only together with the main program
    bool needsIcon; // installed only when the icon drawing is in the tree
};

// Makes gtest name each parameter by its path in test output instead of dumping the struct's
// bytes.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.path;
}

class InstalledFile : public Installed, public testing::WithParamInterface<FileCase> { };

TEST_P(InstalledFile, IsInPlace)
{
    const FileCase c = GetParam();
    // Build-dependent files are skipped rather than failed when the build leaves them out.
    if (c.needsProgram && !HaveProgram)
        GTEST_SKIP() << "the main program is not part of this build";
    if (c.needsIcon && !HaveIcon)
        GTEST_SKIP() << "res/velmaris.svg is missing";
    const fs::path path = Prefix / c.path;
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    EXPECT_GT(fs::file_size(path), 0u);
    // Only the others-execute bit is checked, so a file executable by its owner alone counts as
    // not executable.
    const bool exec = (fs::status(path).permissions() & fs::perms::others_exec) != fs::perms::none;
    EXPECT_EQ(exec, c.executable) << path;
}

INSTANTIATE_TEST_SUITE_P(Layout, InstalledFile,
    testing::Values(FileCase { "bin/velmaris", true, true, false }, FileCase { "bin/velmaris-log", true, false, false },
        FileCase { "share/applications/org.example.velmaris.desktop", false, true, false },
        FileCase { "share/metainfo/org.example.velmaris.metainfo.xml", false, true, false },
        FileCase { "share/icons/hicolor/scalable/apps/velmaris.svg", false, false, true }));

// ---- Icon bitmaps ----------------------------------------------------------

class InstalledIcon : public Installed, public testing::WithParamInterface<int> { };

TEST_P(InstalledIcon, IsASquareBitmapOfTheDrawing)
{
    const int size = GetParam();
    if (!HaveIcon)
        GTEST_SKIP() << "res/velmaris.svg is missing";
    const fs::path path
        = Prefix / "share/icons/hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps/velmaris.png";
    // Giving the format explicitly means a file that is not a PNG loads as a null image.
    const QImage image(QString::fromStdString(path.string()), "PNG");
    ASSERT_FALSE(image.isNull()) << path;
    EXPECT_EQ(image.width(), size);
    EXPECT_EQ(image.height(), size);
    ASSERT_TRUE(image.hasAlphaChannel());

    // Something is drawn (the middle is covered), and not in a single colour.
    EXPECT_GT(qAlpha(image.pixel(size / 2, size / 2)), 0);
    // Counts fully opaque pixels and compares every pixel with the top-left one. For size 16, more
    // than 16*16/4 = 64 pixels must be opaque.
    int opaque = 0;
    QRgb first = 0;
    bool varied = false;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb p = image.pixel(x, y);
            opaque += qAlpha(p) == 255;
            // On the first pixel, first is set before the comparison, so that pixel never counts
            // as varied.
            if (x == 0 && y == 0)
                first = p;
            varied = varied || p != first;
        }
    EXPECT_GT(opaque, size * size / 4);
    EXPECT_TRUE(varied);
}

INSTANTIATE_TEST_SUITE_P(HicolorSizes, InstalledIcon, testing::Values(16, 24, 32, 48, 64, 128, 256));

TEST_F(Installed, ScalableIconIsTheDrawingAndRenders)
{
    if (!HaveIcon)
        GTEST_SKIP() << "res/velmaris.svg is missing";
    const fs::path svg = Prefix / "share/icons/hicolor/scalable/apps/velmaris.svg";
    // The installed drawing must be byte for byte the one in the source tree, not a converted
    // copy.
    EXPECT_EQ(ReadFile(svg), ReadFile(fs::path(SourceDir) / "res/velmaris.svg"));
    EXPECT_TRUE(QSvgRenderer(QString::fromStdString(svg.string())).isValid());
}

// ---- Desktop entry and AppStream data ------------------------------------

TEST_F(Installed, DesktopEntryIsValidAndStartsTheProgram)
{
    if (!HaveProgram)
        GTEST_SKIP() << "the main program is not part of this build";
    const fs::path entry = Prefix / "share/applications" / (AppId + ".desktop");
    // The validator's absolute path is used. Both exit code 0 and completely empty output are
    // required.
    const TProcessResult check = RunProcess("/usr/bin/desktop-file-validate", { entry.string() });
    EXPECT_EQ(check.ExitCode, 0);
    EXPECT_EQ(check.Out + check.Err, ""); // not even hints

    std::map<std::string, std::string> keys = DesktopKeys(ReadFile(entry));
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "Вельмарис");
    EXPECT_EQ(keys["Exec"], "velmaris");
    EXPECT_EQ(keys["Icon"], "velmaris");
    EXPECT_EQ(keys["Terminal"], "false");
    // rfind with position 0 returning 0 means the value starts with "Education;".
    EXPECT_EQ(keys["Categories"].rfind("Education;", 0), 0u) << keys["Categories"];
    // A Russian comment: Cyrillic letters lead with 0xD0 or 0xD1 in UTF-8.
    const std::string comment = keys["Comment"];
    EXPECT_NE(comment.find('\xD0'), std::string::npos) << comment;
    // What Exec and Icon name is what was installed.
    EXPECT_TRUE(fs::exists(Prefix / "bin" / keys["Exec"]));
    // The icon file exists only when the drawing is in the tree, so the Icon name is checked only
    // then.
    if (HaveIcon) {
        EXPECT_TRUE(fs::exists(Prefix / "share/icons/hicolor/scalable/apps" / (keys["Icon"] + ".svg")));
    }
}

TEST_F(Installed, AppStreamDataIsValidAndNamesTheDesktopEntry)
{
    if (!HaveProgram)
        GTEST_SKIP() << "the main program is not part of this build";
    // The tree check also fails if the desktop entry the data names is missing.
    const TProcessResult check = RunProcess("/usr/bin/appstreamcli", { "validate-tree", "--no-net", Prefix.string() });
    EXPECT_EQ(check.ExitCode, 0) << check.Out << check.Err;
    // Plain substring search, so any change in spacing or attribute form inside these elements
    // fails the test.
    const std::string xml = ReadFile(Prefix / "share/metainfo" / (AppId + ".metainfo.xml"));
    EXPECT_NE(xml.find("<id>" + AppId + "</id>"), std::string::npos);
    EXPECT_NE(xml.find("<launchable type=\"desktop-id\">" + AppId + ".desktop</launchable>"), std::string::npos);
    EXPECT_NE(xml.find("<name>Вельмарис</name>"), std::string::npos);
}

// ---- The installed log tool ------------------------------------------------

TEST_F(Installed, LogToolRunsFromThePrefix)
{
    // The task is picked by its text, quotes included, passed as a single argument.
    const TProcessResult r = RunProcess((Prefix / "bin/velmaris-log").string(), { "Исключающее \"ИЛИ\"" });
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Out.rfind("Шаг=0  00=0 (0)\n", 0), 0u);
    const std::string tail = "\nW[3,0]=0\nОшибок = 2\n";
    // Guards the substr below, which would throw if the output were shorter than the tail.
    ASSERT_GE(r.Out.size(), tail.size());
    EXPECT_EQ(r.Out.substr(r.Out.size() - tail.size()), tail);
}

} // namespace
