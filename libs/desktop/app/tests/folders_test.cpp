/*
 * Sets the environment variables that decide the program's folders and compares what the lookups
 * return under them. The first test compares paths only; the second has choose_recovery_dir make a
 * real folder, so it works inside a temporary one and removes it at the end.
 */
#include <gtest/gtest.h>

#include "control_fixture.hpp"
#include "qw/desktop/app/folders.hpp"

namespace qw::desktop {
namespace {

using test::Environment;

TEST(Folders, ConfigurationAndRecoveryRoots) {
  using P = std::optional<std::filesystem::path>;
  using S = std::optional<std::string>;
  // QUIREWRIGHT_CONFIG_DIR comes first and is taken as it stands, relative or not, with Recovery
  // beneath it; set but empty, it gives no folder even when HOME is there. An empty
  // XDG_CONFIG_HOME counts as unset, so HOME=/h gives /h/.config/omlayout.
  struct Case {
    std::initializer_list<std::pair<const char*, const char*>> env;
    P config;
    S recovery;
  } cases[] = {
      {{{"QUIREWRIGHT_CONFIG_DIR", "/tmp/cfg-test"}, {"HOME", "/h"}}, P("/tmp/cfg-test"), S("/tmp/cfg-test/Recovery")},
      {{{"QUIREWRIGHT_CONFIG_DIR", "rel/cfg"}}, P("rel/cfg"), S("rel/cfg/Recovery")},
      {{{"QUIREWRIGHT_CONFIG_DIR", ""}, {"HOME", "/h"}, {"XDG_CONFIG_HOME", "/x"}}, std::nullopt, std::nullopt},
      {{{"XDG_CONFIG_HOME", "/x"}, {"HOME", "/h"}}, P("/x/omlayout"), S("/h/.local/share/omlayout/recovery")},
      {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/h"}, {"XDG_DATA_HOME", "/d"}}, P("/h/.config/omlayout"),
       S("/d/omlayout/recovery")},
      {{{"HOME", "/h"}}, P("/h/.config/omlayout"), S("/h/.local/share/omlayout/recovery")},
      {{}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    Environment env(c.env);
    EXPECT_EQ(resolve_config_dir(), c.config) << (c.config ? c.config->string() : "none");
    EXPECT_EQ(recovery_root(), c.recovery) << (c.recovery ? *c.recovery : "none");
  }
}

TEST(Folders, RecoveryRunFolderInsideTheConfigurationFolder) {
  auto config = test::make_temp_folder("qw-folders");
  {
    Environment env({{"QUIREWRIGHT_CONFIG_DIR", config.c_str()}});
    auto run = choose_recovery_dir();
    ASSERT_TRUE(run);
    // The run gets a folder of its own directly under Recovery, already created on return.
    EXPECT_EQ(std::filesystem::path(*run).parent_path(), config / "Recovery");
    EXPECT_TRUE(std::filesystem::is_directory(*run));
  }
  {
    Environment env({{"QUIREWRIGHT_CONFIG_DIR", ""}});
    EXPECT_EQ(choose_recovery_dir(), std::nullopt);
  }
  std::filesystem::remove_all(config);
}

}  // namespace
}  // namespace qw::desktop
