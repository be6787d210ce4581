#include "GrammarDeck/Bundle.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "GrammarDeck/Queries.h"

namespace {

namespace fs = std::filesystem;
using namespace grammardeck;

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("grammardeck-bundles-" + std::to_string(::getpid()));
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path makeBundle(const fs::path& folder, const std::string& name) {
        fs::path bundle = folder / (name + ".bundle");
        fs::create_directories(bundle / "queries");
        std::ofstream(bundle / "queries" / "highlights.scm") << "(x) @keyword\n";
        return bundle;
    }

    fs::path root_;
};

TEST_F(BundleTest, TheFirstFolderHoldingTheBundleWins) {
    fs::path mainResources = root_ / "main" / "Resources", moduleResources = root_ / "module", main = root_ / "main";
    makeBundle(moduleResources, "Queries");
    makeBundle(main, "Queries");
    std::vector<fs::path> folders = {mainResources, moduleResources, main};

    auto bundle = findBundle("Queries", folders);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->folder(), moduleResources / "Queries.bundle");
    EXPECT_EQ(bundle->url("queries/highlights", "scm"), moduleResources / "Queries.bundle/queries/highlights.scm");
    EXPECT_EQ(bundle->url("queries/injections", "scm"), std::nullopt);

    makeBundle(mainResources, "Queries");
    EXPECT_EQ(findBundle("Queries", folders)->folder(), mainResources / "Queries.bundle");
    EXPECT_EQ(findBundle("Other", folders), std::nullopt);
}

TEST(ModuleBundleTest, QueriesAreFoundInTheBuiltBundles) {
    EXPECT_EQ(TreeSitterHTTPQueries::Query::highlightsURL().filename(), "highlights.scm");
    EXPECT_EQ(TreeSitterHTTPQueries::Query::injectionsURL().parent_path().filename(), "queries");
    EXPECT_EQ(TreeSitterHTTPQueries::Query::injectionsURL().parent_path().parent_path().filename(),
              "GrammarDeck_TreeSitterHTTPQueries.bundle");
    EXPECT_EQ(TreeSitterFormQueries::Query::url("injections"), std::nullopt);
    EXPECT_TRUE(fs::is_regular_file(TreeSitterMultipartQueries::Query::highlightsURL()));
}

TEST(ModuleBundleDeathTest, AMissingBundleIsFatal) {
    EXPECT_DEATH(moduleBundle("GrammarDeck_TreeSitterNoQueries"),
                 "unable to find bundle named GrammarDeck_TreeSitterNoQueries");
}

}  // namespace
