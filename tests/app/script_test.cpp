/*
 * Checks that script text becomes a list of commands and that a runner plays them frame by frame
 * on a test world. ParseScript gives either the commands or nothing plus an error that starts with
 * file and line. The runner's Before is called ahead of each frame: it sets the input that frame
 * will see and returns false once the script is over or has failed. Commands that take no time,
 * such as a dump or a shot, are carried out between two frames. All worlds here step 0.1 s, the
 * same step the runner is given, so waits can be counted in frames.
 */
#include "app/script.h"

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/screen/screen.h"
#include "support/test_world.h"

using app::ParseScript;
using app::ScriptCommand;

TEST(ScriptParse, AcceptsEveryCommand) {
  std::string err;
  auto s = ParseScript("s.txt",
                       "# a comment\n"
                       "wait 1.5\n"
                       "stick 1 -0.5 2   # trailing comment\n"
                       "key 2\n"
                       "tap 540 960\n"
                       "press UICanvas/Panel/Hire Button\n"
                       "walkto 3 -4 10\n"
                       "\n"
                       "pause\nresume\ndump\nshot w1_hud\nquit\n",
                       err);
  ASSERT_TRUE(s) << err;
  ASSERT_EQ(s->commands.size(), 11u);
  EXPECT_EQ(s->commands[0].kind, ScriptCommand::Wait);
  EXPECT_EQ(s->commands[0].seconds, 1.5f);
  EXPECT_EQ(s->commands[1].line, 3);
  EXPECT_EQ(s->commands[1].b, -0.5f);
  EXPECT_EQ(s->commands[2].digit, 2);
  // The path keeps its inner space, so the argument of press is not split into words.
  EXPECT_EQ(s->commands[4].path, "UICanvas/Panel/Hire Button");
  EXPECT_EQ(s->commands[5].kind, ScriptCommand::WalkTo);
  EXPECT_EQ(s->commands[9].kind, ScriptCommand::Shot);
  EXPECT_EQ(s->commands[9].path, "w1_hud");
  EXPECT_EQ(s->commands[10].kind, ScriptCommand::Quit);
}

TEST(ScriptParse, RejectsBadLinesNamingFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (Case c :
       {Case{"wait\n", "s.txt:1: usage: wait"}, Case{"wait -1\n", "s.txt:1:"},
        Case{"dump\nstick 1 2\n", "s.txt:2: usage: stick"}, Case{"key 5\n", "s.txt:1: usage: key"},
        Case{"key a\n", "s.txt:1:"}, Case{"key escape\n", "s.txt:1: usage: key"},
        Case{"tap 1 2 3\n", "s.txt:1: usage: tap"}, Case{"press\n", "s.txt:1: usage: press"},
        Case{"wait nan\n", "s.txt:1:"}, Case{"\n\nfly\n", "s.txt:3: unknown command 'fly'"},
        Case{"dump now\n", "s.txt:1: dump takes no arguments"},
        Case{"shot\n", "s.txt:1: usage: shot NAME"}, Case{"shot a b\n", "s.txt:1: usage: shot"}}) {
    std::string err;
    EXPECT_FALSE(ParseScript("s.txt", c.text, err)) << c.text;
    // rfind with position 0 can match only at the start, so this is a prefix test: the expected
    // text may leave out the rest of the message.
    EXPECT_EQ(err.rfind(c.error, 0), 0u) << "got: " << err;
  }
}

TEST(ScriptRun, KeysAndWaitsTakeFrames) {
  testing_support::TestWorld w(0.1f);
  std::string err;
  auto s = ParseScript("s.txt", "key 1\nwait 0.3\nkey 4\nkey esc\n", err);
  ASSERT_TRUE(s);
  app::ScriptRunner r(*s, 0.1f);
  std::vector<bool> key1, key4, esc;
  // Before comes first, so a key it presses is seen as down in the frame run right after it.
  while (r.Before(w.world())) {
    w.Frame();
    key1.push_back(engine::Input::GetKeyDown(engine::Key::Alpha1));
    key4.push_back(engine::Input::GetKeyDown(engine::Key::Alpha4));
    esc.push_back(engine::Input::GetKeyDown(engine::Key::Escape));
  }
  // A key takes one frame and the 0.3 s wait three: key 1 falls in frame 1, the wait fills frames
  // 2 to 4, key 4 is frame 5 and esc frame 6.
  EXPECT_EQ(key1, (std::vector<bool>{true, false, false, false, false, false}));
  EXPECT_EQ(key4, (std::vector<bool>{false, false, false, false, true, false}));
  EXPECT_EQ(esc, (std::vector<bool>{false, false, false, false, false, true}));
  EXPECT_FALSE(r.failed());
}

TEST(ScriptRun, StickHoldsThePointerInTheDirection) {
  testing_support::TestWorld w(0.1f);
  // The pointer is compared with a point on the screen, so the size is fixed before the script
  // runs.
  engine::Screen::SetSize(540, 960);
  std::string err;
  auto s = ParseScript("s.txt", "stick 1 0 0.2\n", err);
  app::ScriptRunner r(*s, 0.1f);
  ASSERT_TRUE(r.Before(w.world()));
  w.Frame();
  EXPECT_TRUE(engine::Input::GetPointerDown());
  EXPECT_EQ(engine::Input::pointerPosition(), engine::Input::StickPoint({1, 0}));
  ASSERT_TRUE(r.Before(w.world()));
  w.Frame();
  EXPECT_TRUE(engine::Input::GetPointer());
  // The 0.2 s are two frames, so the third call ends the script and lets go of the pointer. The
  // release shows up in the frame after it, which a caller must still run.
  EXPECT_FALSE(r.Before(w.world()));
  w.Frame();
  EXPECT_TRUE(engine::Input::GetPointerUp());
}

// A quick screenshot draws only the last frames: those of the last timed
// command (a wait after which only a dump and a quit come), near its end.
TEST(ScriptRun, KnowsWhenItIsNearItsEnd) {
  testing_support::TestWorld w(0.1f);
  std::string err;
  auto s =
      ParseScript("s.txt", "wait 0.2\nstick 1 0 0.1\ndump\nwait 0.5\ndump\nquit\nwait 5\n", err);
  ASSERT_TRUE(s);
  app::ScriptRunner r(*s, 0.1f);
  EXPECT_FALSE(r.NearItsEnd(2));  // nothing started yet
  // The script's dump writes to standard output; capturing it keeps that text out of the test log.
  testing::internal::CaptureStdout();
  std::vector<bool> near;
  while (r.Before(w.world())) {
    w.Frame();
    near.push_back(r.NearItsEnd(2));
  }
  testing::internal::GetCapturedStdout();
  // Two frames of wait, one of stick, then the last wait's five, of which
  // the last two: the quit ends the script before the wait after it.
  EXPECT_EQ(near, (std::vector<bool>{false, false, false, false, false, false, true, true}));
}

// A shot is taken between frames, after the frames before it were drawn
// (the wait before it ends there, as at the script's end), and the script
// goes on after it.
TEST(ScriptRun, ShotsComeBetweenFramesAndTheFramesBeforeThemAreNearAnEnd) {
  testing_support::TestWorld w(0.1f);
  std::string err;
  auto s = ParseScript("s.txt", "wait 0.3\nshot a\nwait 0.3\nshot b\nshot c\nwait 0.4\n", err);
  ASSERT_TRUE(s) << err;
  app::ScriptRunner r(*s, 0.1f);
  std::vector<std::string> taken;
  int frame = 0;
  // The name is stored with the number of frames finished so far, so "a@3" means the shot came
  // after the third frame and before the fourth.
  r.SetShooter([&](const std::string& name, std::string&) {
    taken.push_back(name + "@" + std::to_string(frame));
    return true;
  });
  std::vector<bool> near;
  while (r.Before(w.world())) {
    w.Frame();
    ++frame;
    near.push_back(r.NearItsEnd(2));
  }
  EXPECT_FALSE(r.failed()) << r.error();
  EXPECT_EQ(taken, (std::vector<std::string>{"a@3", "b@6", "c@6"}));
  // The waits take 3, 3 and 4 frames, and the last two of each are near an end. Shots b and c
  // follow each other without a frame between them, so both are taken at frame 6.
  EXPECT_EQ(near,
            (std::vector<bool>{false, true, true, false, true, true, false, false, true, true}));
}

TEST(ScriptRun, AShotThatCannotBeTakenFailsTheScriptNamingItsLine) {
  testing_support::TestWorld w(0.1f);
  std::string err;
  auto s = ParseScript("s.txt", "wait 0.1\nshot a\nwait 1\n", err);
  ASSERT_TRUE(s) << err;
  // Both ways to fail are tried: no shooter set, where the runner supplies the reason itself, and
  // a shooter that refuses and gives its own. Each pass needs a new runner, while the parsed
  // script is reused.
  for (bool withShooter : {false, true}) {
    app::ScriptRunner r(*s, 0.1f);
    if (withShooter)
      r.SetShooter([](const std::string&, std::string& why) {
        why = "the frame before it was not drawn";
        return false;
      });
    while (r.Before(w.world())) w.Frame();
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.error(), withShooter ? "s.txt:2: shot a: the frame before it was not drawn"
                                     : "s.txt:2: shot a: this run cannot take shots");
  }
}
