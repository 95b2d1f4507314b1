// The project format: packing a folder, unpacking a game file, and the round
// trip between them; the checks that name the file and field of a problem;
// unpacking damaged and hostile game files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "code/Code_Function.h"
#include "data/Sprite_Class.h"
#include "functions/Function_Families.h"
#include "pack/Pack_Background.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Path.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Script.h"
#include "pack/Pack_Sprite.h"
#include "pack/Pack_TimeLine.h"
#include "pack/Project_Pack.h"
#include "pack/Project_Unpack.h"
#include "platform/Platform_Image.h"
#include "support/Bmp_Fixture.h"
#include "support/Encore_Process.h"

namespace fs = std::filesystem;

namespace {

std::string Scratch() { return encore_test::MakeScratchFolder(); }

// Names may hold slashes, as in "scripts/scr_bad.gml", so the parent folders are made before the
// stream opens. Files are written in binary, so the text reaches the disk byte for byte with no
// line-end translation.
void WriteFiles(const fs::path& dir, const std::map<std::string, std::string>& files) {
  for (const auto& [name, text] : files) {
    fs::create_directories((dir / name).parent_path());
    // The unnamed stream closes, and so flushes, at the end of this statement, before any later
    // packing reads the file.
    std::ofstream(dir / name, std::ios::binary) << text;
  }
}

// Every line ends in a newline, the last one too: {"a", "b"} gives "a\nb\n".
// RecordsTheRunnerRefusesNameTheirKind and RefusesAFolderThatHoldsFiles compare whole messages in
// this form.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// Packs a folder with a fixed seed; the bytes, or empty with the errors.
std::vector<std::uint8_t> Pack(const std::string& dir, std::vector<std::string>* errors = nullptr) {
  GameWriter game;
  std::vector<std::string> problems;
  RPackOptions options;
  // A fixed seed makes two packs of one folder give the same bytes. ProjectDefaults shows that two
  // packs with default options differ, so the round trips could not compare bytes without this.
  options.seed = 3;
  // With an errors vector the caller expects failure, and the problems go back to it. Without one,
  // the failure is reported to the test at once, one problem per line.
  if (!PackProject(dir, options, game, problems)) {
    if (errors)
      *errors = problems;
    else
      ADD_FAILURE() << Joined(problems);
    // An empty vector stands for failure, so callers test empty() rather than a flag.
    return {};
  }
  return game.Build();
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // The stream takes chars, so the bytes are reinterpreted and the size is given as a stream size.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Unpacks the bytes into a fresh folder and packs that again.
std::vector<std::uint8_t> UnpackAndPack(const std::vector<std::uint8_t>& bytes, std::string& dir) {
  // The game bytes go to a file because UnpackGame reads a path. The project folder sits beside
  // that file, and dir tells the caller where to look when a comparison fails.
  const std::string scratch = Scratch();
  WriteBytes(scratch + "/game", bytes);
  dir = scratch + "/project";
  std::vector<std::string> errors;
  // A failed unpack is recorded without stopping the test. Packing then runs on whatever was
  // written and reports its own problems.
  EXPECT_TRUE(UnpackGame(scratch + "/game", dir, errors)) << Joined(errors);
  return Pack(dir);
}

// Pack, unpack and pack again must give identical bytes. Pack fixes the seed, so any difference
// comes from what the project folder carries.
TEST(ProjectRoundTrip, ExamplesPackUnpackAndPackToTheSameBytes) {
  for (const char* example : {"minimal", "breakout"}) {
    SCOPED_TRACE(example);
    const std::vector<std::uint8_t> first =
        Pack(std::string(ENCORE_SOURCE_DIR) + "/examples/" + example);
    ASSERT_FALSE(first.empty());
    std::string dir;
    EXPECT_EQ(UnpackAndPack(first, dir), first);
    // Unpacking writes the manifest, project.json, at the root of the folder.
    EXPECT_TRUE(fs::exists(dir + "/project.json"));
  }
}

// A sprite of two 4 x 3 images whose transparent pixels keep their colours.
void AddSprites(GameWriter& game) {
  // A blank slot ahead of the sprites puts spr_two at index 1 and spr_empty at 2, the indices
  // obj_a uses in RichGame. The round trip must keep the empty slot for those indices to hold.
  game.AddEmptySlot(GameSection::Sprites);
  CSprite s;
  s.width = 4;
  s.height = 3;
  for (int i = 0; i < 2; ++i) {
    // Every pixel starts with alpha zero in the top byte but a colour below it. The round trip
    // must keep that colour rather than flatten the pixel.
    CBitmap32 image(4, 3, 0x00336699u);
    // The opaque pixel at (1, 1) differs by one between the two images, so swapping or merging the
    // images would show.
    image.At(1, 1) = 0xFFFF0000u + static_cast<std::uint32_t>(i);
    // A half-transparent pixel checks that partial alpha survives the PNG files.
    image.At(2, 2) = 0x80123456u;
    s.images.push_back(image);
  }
  // The box and origin are set by hand, with the y origin above the top, and must come back
  // exactly as stored.
  s.bbox_mode = 2;
  s.bbox_left = 1;
  s.bbox_top = 0;
  s.bbox_right = 2;
  s.bbox_bottom = 1;
  s.xorigin = 2;
  s.yorigin = -1;
  s.smooth = true;
  s.precise = false;
  PackSprite(game, "spr_two", s);
  // A sprite with a size but no images, which must round trip without a picture.
  CSprite empty;
  empty.width = 7;
  empty.height = 5;
  empty.bbox_left = 3;  // an automatic box as stored, not as computed
  PackSprite(game, "spr_empty", empty);
}

void AddBackgrounds(GameWriter& game) {
  PackBackground b;
  b.width = 9;  // the record's size differs from its picture's
  b.height = 2;
  b.transparent = true;
  b.has_image = true;
  b.image_width = 2;
  b.image_height = 2;
  // Four bytes for each pixel of the 2 x 2 picture, 16 in all, with a different fourth byte for
  // each pixel.
  b.pixels = {1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 128, 10, 11, 12, 255};
  AddBackground(game, "bg_one", b);
  // A background without a picture keeps only its size and flags.
  PackBackground none;
  none.width = 16;
  none.height = 16;
  none.preload = true;
  AddBackground(game, "bg_none", none);
}

// One list used both in a time line moment and in an object event, so each kind of action must
// round trip in both places.
std::vector<PackAction> EveryKindOfAction() {
  // A code action whose library id, action id and code are overwritten after it is made. The
  // project must carry these stored fields, not rebuild them from the code.
  PackAction odd = PackCodeAction("x = 1;", 0);
  odd.library_id = 5;
  odd.action_id = 7;
  odd.code = "library code";
  odd.relative = true;
  // A function action whose stored argument count, 3, differs from the single argument given.
  PackAction kinds = PackFunctionAction("show_debug_message", {"\"hi\""}, {2});
  kinds.argument_count = 3;
  // Control actions sit between the other kinds, and the two altered records come last.
  return {PackQuestionAction("instance_exists", {"obj_a"}, true),
          PackControlAction(1),
          PackFunctionAction("show_debug_message", {"\"a\"", "1"}),
          PackControlAction(2),
          PackControlAction(3),
          PackVariableAction("score", "10", true),
          PackRepeatAction("3"),
          PackControlAction(4),
          PackCodeAction("y = 2;", -2),
          odd,
          kinds};
}

// A game that uses every field the format carries, written with the game
// writers directly.
GameWriter RichGame() {
  GameWriter game;
  // The seed 3 is the one Pack passes, which the byte-for-byte comparison of the repacked game
  // relies on.
  game.stub = kLauncherStub;
  ChooseSeedAndFillers(game, 3);
  game.debug = true;
  game.game_id = 4242;
  // Only one byte of the GUID is set, so one non-zero byte among zeros must survive.
  game.game_guid[3] = 0xAB;
  game.d3dx_name = "helpers.dll";
  game.d3dx_bytes = {0, 1, 2, 255};
  game.settings.scaling = -1;
  game.settings.key_f9 = false;
  game.settings.loading_alpha = 200;
  const std::uint32_t pixels[] = {0xFF102030u, 0xFF405060u};
  game.settings.loading_image = EncodeBmp32(2, 1, pixels);
  // TOP appears twice with different values, and LABEL holds bytes outside ASCII. Both entries and
  // their order must come back.
  game.settings.constants = {{"TOP", "10"}, {"LABEL", "\"\xe9t\xe9\""}, {"TOP", "11"}};
  game.game_information.caption = "Help";
  game.game_information.text = "{\\rtf1 help}";
  game.game_information.width = 320;
  // The empty second entry checks that empty init code is kept as an entry.
  game.library_init_code = {"global.a = 1;", ""};
  AddSprites(game);
  AddBackgrounds(game);
  // Its CR LF ends make it a file; after unpacking, scripts/scr_a.gml holds LF ends. scr_lf, with
  // bare LF ends, is checked to have no file.
  AddScript(game, "scr_a", "var a;\r\na = 1;\r\nreturn a;");
  AddScript(game, "scr_lf", "var a;\na = 1;");
  game.AddEmptySlot(GameSection::Scripts);
  // A name with parent-folder parts and a byte that is not valid text must still give a file
  // inside the project and come back unchanged.
  AddScript(game, "../../scr \xff", "return \"\xe9\";");
  PackTimeLine line;
  // Code with CR LF line ends goes to files; other line ends stay inline.
  line.moments = {{0, {PackCodeAction("a = 1;\r\nb = 2;\r\n")}},
                  {5, EveryKindOfAction()},
                  {7, {PackCodeAction("a = 1;\nb = 2;\r")}},
                  {9, {}}};
  // Moment 9 holds no actions and must still be kept.
  AddTimeLine(game, "tl_main", line);
  // Paths: a smooth open one with fractional points, an empty slot, a
  // straight closed one without points.
  PackPath smooth;
  smooth.kind = 1;
  smooth.closed = false;
  smooth.precision = 7;
  // Fractions, negatives and 1e9 in the points check that the project's numbers carry doubles
  // exactly.
  smooth.points = {{0.5, -3, 100}, {1e9, 2.25, 37.5}, {-7, 8, 0}};
  AddPath(game, "path_smooth", smooth);
  game.AddEmptySlot(GameSection::Paths);
  // A default path with no points.
  AddPath(game, "path_empty", PackPath{});

  PackObject a;
  // Index 1 is spr_two and index 2 is spr_empty, given the empty slot ahead of them in AddSprites.
  a.sprite_index = 1;
  a.mask_index = 2;
  a.depth = -5;
  a.solid = true;
  a.visible = false;
  a.persistent = true;
  a.events = {{0, 0, {PackCodeAction("show_debug_message(\"a\");")}},
              {3, 2, EveryKindOfAction()},
              // Events stored out of order, and a number stored twice.
              {4, 7, {PackCodeAction("x = 1;")}},  // a collision with no such object
              {4, 1, {PackCodeAction("x = 0;")}},
              {4, 7, {PackCodeAction("x = 2;")}},
              {5, 37, {}},
              {7, 10, {PackCodeAction("// first"), PackCodeAction("// second")}}};
  AddObject(game, "obj_a", a);
  PackObject b;
  // obj_b's parent is index 0, obj_a.
  b.parent_index = 0;
  b.last_type = 12;
  AddObject(game, "obj_b", b);
  PackObject old;
  // An older record version holding an event of type 8; the version must come back as stored.
  old.version = 400;
  old.events = {{8, 0, {PackCodeAction("draw_self = 1;")}}};
  AddObject(game, "self", old);  // a name that cannot stand for itself

  PackRoom r;
  // A caption byte outside ASCII, carried as it stands.
  r.caption = "Room \xa9";
  r.width = 800;
  r.speed = 60;
  r.persistent = true;
  r.background_color = 255;
  r.show_background_color = false;
  r.creation_code = "global.started = true;";
  // Three layers with only the middle one set, so the default layers on either side must survive.
  r.layers.resize(3);
  r.layers[1] = PackLayer{true, true, 0, 4, 5, false, true, 1, -1, true};
  // Nine views, of which only the first is set.
  r.views.resize(9);
  r.views_enabled = true;
  r.views[0].visible = true;
  r.views[0].object = 1;
  r.views[0].wport = 320;
  // The ids are not in order, and the third instance names object 99, which does not exist. Both
  // must be carried as stored.
  r.instances = {
      {10, 20, 0, 100005, "speed = 1;"}, {30, 40, 1, 100002, ""}, {0, 0, 99, 100009, ""}};
  r.tiles = {{0, 0, 0, 1, 1, 1, 1, 1000, 10000005}, {8, 8, 1, 0, 0, 16, 16, -3, 10000002}};
  AddRoom(game, "room_a", r);
  game.AddEmptySlot(GameSection::Rooms);
  // A default room at index 2, after the empty slot at 1.
  AddRoom(game, "room_b", PackRoom{});
  // The order names room 2 twice and leaves out slot 1, the empty one. It is stored as given, not
  // derived from the rooms.
  game.room_order = {2, 0, 2};
  // Well above the highest instance id here, 100009, yet it must come back as 100100.
  // ProjectDefaults shows the value computed when a project does not give one.
  game.last_instance_id = 100100;
  game.last_tile_id = 10000005;
  return game;
}

TEST(ProjectRoundTrip, EveryFieldOfAGameSurvivesUnpackAndPack) {
  const std::vector<std::uint8_t> original = RichGame().Build();
  std::string dir;
  const std::vector<std::uint8_t> again = UnpackAndPack(original, dir);
  ASSERT_FALSE(again.empty());
  // The check uses EXPECT_TRUE, so a failure prints the folder rather than both byte vectors.
  EXPECT_TRUE(again == original) << "the repacked game differs; see " << dir;
  // Pictures come out as PNG files and code as text files.
  EXPECT_TRUE(fs::exists(dir + "/sprites/spr_two.png"));
  EXPECT_TRUE(fs::exists(dir + "/backgrounds/bg_one.png"));
  // The CR LF ends of scr_a come out as LF in the file.
  EXPECT_EQ(encore_test::ReadWhole(dir + "/scripts/scr_a.gml"), "var a;\na = 1;\nreturn a;");
  EXPECT_EQ(encore_test::ReadWhole(dir + "/time_lines/tl_main/step_0.gml"), "a = 1;\nb = 2;\n");
  EXPECT_FALSE(fs::exists(dir + "/scripts/scr_lf.gml"));
  EXPECT_EQ(encore_test::ReadWhole(dir + "/rooms/room_a.gml"), "global.started = true;");
  RPicture strip;
  ASSERT_TRUE(PlatformLoadPicture(dir + "/sprites/spr_two.png", strip));
  // The two 4 x 3 images side by side make an 8 x 3 strip.
  EXPECT_EQ(strip.width, 8);
  EXPECT_EQ(strip.height, 3);
}

// The base of the broken projects: one object in one room.
std::map<std::string, std::string> BaseProject(const std::string& objects,
                                               const std::string& extra = "") {
  // extra is pasted right after the opening brace, so it must end in a comma. The one room places
  // obj_a, so a case without an object of that name gets an unknown-object problem as well.
  return {{"project.json", "{" + extra + "\"objects\": [" + objects +
                               "], \"rooms\": [{\"name\": \"room_a\", \"instances\": "
                               "[{\"object\": \"obj_a\"}]}]}"}};
}

TEST(ProjectChecks, EachProblemIsNamedWithItsFileAndField) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    const char* message;  // expected after "<dir>/"
  };
  const std::string obj = "{\"name\": \"obj_a\"}";
  // Each case breaks one thing in an otherwise valid project. The message is matched as a
  // substring, so the JSON library's texts need only their start.
  std::vector<Case> cases = {
      {"missing picture", BaseProject(obj, "\"sprites\": [{\"name\": \"spr_a\"}],"),
       "project.json: sprites[0].image: missing file \"sprites/spr_a.png\""},
      {"missing code file",
       BaseProject(
           "{\"name\": \"obj_a\", \"events\": [{\"type\": \"step\", \"file\": \"step.gml\"}]}"),
       "project.json: objects[0].events[0].file: missing file \"step.gml\""},
      {"unknown object in a room",
       {{"project.json",
         "{\"objects\": [" + obj +
             "], \"rooms\": [{\"name\": \"r\", \"instances\": [{\"object\": \"obj_b\"}]}]}"}},
       "project.json: rooms[0].instances[0].object: unknown object \"obj_b\""},
      {"script that does not compile",
       [&] {
         auto f = BaseProject(obj, "\"scripts\": [\"scr_bad\"],");
         f["scripts/scr_bad.gml"] = "x = 1;\ny = ;";
         return f;
       }(),
       "scripts/scr_bad.gml: does not compile:\nError in code at line 2:\n"},
      {"inline code that does not compile",
       BaseProject("{\"name\": \"obj_a\", \"events\": [{\"type\": \"create\", \"code\": \"if\"}]}"),
       "project.json: objects[0].events[0].code: does not compile:\nError in code at line 1:"},
      {"call of an unknown script",
       BaseProject("{\"name\": \"obj_a\", \"events\": [{\"type\": \"create\", \"code\": "
                   "\"scr_none();\"}]}"),
       "project.json: objects[0].events[0].code: does not compile:\nError in code at line 1:\n   "
       "scr_none();\n\nat position 1: Unknown function or script: scr_none"},
      {"function action with an unknown function",
       BaseProject("{\"name\": \"obj_a\", \"events\": [{\"type\": \"create\", \"actions\": "
                   "[{\"function\": \"no_such\"}]}]}"),
       "project.json: objects[0].events[0].actions[0].function: unknown function or script "
       "\"no_such\""},
      {"constant that is not valid", BaseProject(obj, "\"constants\": {\"1abc\": \"2\"},"),
       "project.json: constants.1abc: Constant name 1abc  is not valid."},
      {"field with a typing mistake", BaseProject("{\"name\": \"obj_a\", \"dpeth\": 3}"),
       "project.json: objects[0].dpeth: unknown field"},
      {"field of the wrong type", BaseProject("{\"name\": \"obj_a\", \"depth\": \"deep\"}"),
       "project.json: objects[0].depth: expected a whole number (32 bits)"},
      {"unknown event type",
       BaseProject("{\"name\": \"obj_a\", \"events\": [{\"type\": \"tick\"}]}"),
       "project.json: objects[0].events[0].type: expected an event type"},
      {"two objects of one name", BaseProject(obj + "," + obj),
       "project.json: objects[1].name: a second object named \"obj_a\""},
      {"a package file whose name leaves the package's folder",
       BaseProject(obj,
                   "\"extension_packages\": [{\"name\": \"pkg\", \"files\": [{\"file\": "
                   "\"../x.dll\", \"kind\": \"library\", \"source\": \"project.json\"}]}],"),
       "project.json: extension_packages[0].files[0].file: expected a plain relative file name"},
      {"an included file without its bytes",
       BaseProject(obj, "\"included_files\": [{\"file\": \"a.txt\"}],"),
       "project.json: included_files[0].source: missing file \"included/a.txt\""},
      {"a sound without its file", BaseProject(obj, "\"sounds\": [{\"name\": \"snd\"}],"),
       "project.json: sounds[0].file: missing file \"sounds/snd.wav\""},
      {"a sound of an unknown kind",
       BaseProject(
           obj,
           "\"sounds\": [{\"name\": \"snd\", \"file\": \"project.json\", \"kind\": \"loud\"}],"),
       "project.json: sounds[0].kind: \"loud\" is not one of normal, music, 3d, multimedia"},
      {"no room",
       {{"project.json", "{\"objects\": [" + obj + "]}"}},
       "project.json: rooms: a game needs at least one room"},
      {"manifest that is not JSON",
       {{"project.json", "{\"rooms\": [}"}},
       "project.json: [json.exception.parse_error"},
      {"number too large to hold",
       {{"project.json", "{\"rooms\": [], \"speed\": 1e999}"}},
       "project.json: [json.exception.out_of_range"},
      {"no manifest", {{"readme", ""}}, "project.json: missing file"},
      {"path point that is not [x, y] or [x, y, speed]",
       BaseProject(obj, "\"paths\": [{\"name\": \"p\", \"points\": [[1, 2], [3]]}],"),
       "project.json: paths[0].points[1]: expected [x, y] or [x, y, speed]"},
      {"path precision beyond 8",
       BaseProject(obj, "\"paths\": [{\"name\": \"p\", \"precision\": 9}],"),
       "project.json: paths[0].precision: expected a whole number from 0 to 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case writes its files into a folder from Scratch and packs that folder.
    const std::string dir = Scratch();
    WriteFiles(dir, c.files);
    std::vector<std::string> errors;
    // Packing must fail, and the errors go back here rather than failing the test directly.
    EXPECT_TRUE(Pack(dir, &errors).empty());
    const std::string all = Joined(errors);
    // The message must follow the full folder path and a slash, so each problem is named with the
    // path of its file.
    EXPECT_NE(all.find(dir + "/" + c.message), std::string::npos) << all;
  }
}

TEST(ProjectDefaults, AShortManifestGivesTheDefaultsOfEachRecord) {
  // Sprites are strips with a colour key when the picture has no alpha;
  // instance and tile ids follow the highest given one; the room order is
  // every room in list order.
  const std::string dir = Scratch();
  // A 24-bit strip of two 2 x 2 images on green.
  const std::uint32_t colours[2][4] = {{0x00FF00, 0x112233, 0x112233, 0x00FF00},
                                       {0x00FF00, 0x00FF00, 0x445566, 0x00FF00}};
  fs::create_directories(dir + "/sprites");
  // Row y and column x of colours give a 4 x 2 picture. With "frames": 2 this splits into two 2 x
  // 2 images, x 0..1 and x 2..3. Green is in the bottom-left corner.
  WriteBytes(dir + "/sprites/spr_s.bmp",
             MakeBmp(4, 2, [&](int x, int y) { return colours[y][x]; }));
  WriteFiles(dir, {{"project.json",
                    R"({"sprites": [{"name": "spr_s", "image": "sprites/spr_s.bmp", "frames": 2}],
                        "backgrounds": [{"name": "bg", "image": null, "width": 32, "height": 16}],
                        "objects": [{"name": "obj_a", "sprite": "spr_s"}],
                        "rooms": [{"name": "r1", "instances": [{"object": "obj_a", "id": 100007},
                                                               {"object": "obj_a"}],
                                   "tiles": [{"background": "bg"}]},
                                  {"name": "r2"}]})"}});
  GameWriter game;
  std::vector<std::string> errors;
  // Empty options give no fixed seed, which the last check of this test relies on.
  ASSERT_TRUE(PackProject(dir, {}, game, errors)) << Joined(errors);
  // r1 and r2 in list order.
  EXPECT_EQ(game.room_order, (std::vector<std::int32_t>{0, 1}));
  // 100007 is the highest id given, so the instance without an id takes 100008, which is also the
  // last id.
  EXPECT_EQ(game.last_instance_id, 100008);
  // The one tile has no id and is expected to take 10000001, which also becomes the last tile id.
  EXPECT_EQ(game.last_tile_id, 10000001);
  CSprite sprite;
  // The first sprite record is decoded with the sprite reader, as a game would be.
  CStream record(game.records[static_cast<int>(GameSection::Sprites)][0].bytes);
  ASSERT_TRUE(sprite.ReadFrom(record));
  // Two frames over the 4-wide picture give two images of width 2.
  ASSERT_EQ(sprite.ImageCount(), 2);
  EXPECT_EQ(sprite.width, 2);
  // The bottom-left colour is green, the key, so every green pixel gets alpha zero.
  EXPECT_EQ(sprite.images[0].At(0, 1) >> 24, 0u) << "the bottom-left colour is see-through";
  // A solid pixel keeps its 24-bit colour under an alpha of 0xFF.
  EXPECT_EQ(sprite.images[0].At(1, 0), 0xFF112233u);
  // Box of the solid pixels of both images: (1, 0) of the first and (0, 1) of the second.
  EXPECT_EQ(sprite.bbox_left, 0);
  EXPECT_EQ(sprite.bbox_right, 1);
  EXPECT_EQ(sprite.bbox_top, 0);
  EXPECT_EQ(sprite.bbox_bottom, 1);
  CStream room(game.records[static_cast<int>(GameSection::Rooms)][0].bytes);
  // The first number is skipped. The string after it is expected empty and the next number to be
  // 640, the values a room given only a name is packed with.
  room.ReadInt();
  EXPECT_EQ(room.ReadString(), "");
  EXPECT_EQ(room.ReadInt(), 640);
  // Two game files of one project differ in their main block unless the
  // seed is fixed.
  GameWriter other;
  ASSERT_TRUE(PackProject(dir, {}, other, errors));
  // errors still holds nothing here: the first PackProject succeeded before this second one is
  // asked.
  EXPECT_NE(game.Build(), other.Build());
}

// Unpacking never writes outside the project folder, whatever the names.
TEST(Unpack, ResourceNamesNeverLeaveTheProjectFolder) {
  GameWriter game;
  game.stub = kLauncherStub;
  ChooseSeedAndFillers(game, 3);
  CSprite s;
  s.width = s.height = 1;
  s.images.emplace_back(1, 1, 0xFFFFFFFFu);
  // Each name below tries a different way out of the folder: parent parts, an absolute path, "..",
  // parts inside the name, and backslashes.
  PackSprite(game, "../../escaped", s);
  AddScript(game, "/tmp/absolute", "x = 1;");
  AddScript(game, "..", "x = 2;");
  // SCR and scr differ only in case; the later one gets its own file, scr_2.gml, as the checks
  // below show.
  AddScript(game, "SCR", "x = 3;");
  AddScript(game, "scr", "x = 4;");
  PackObject o;
  o.events = {{0, 0, {PackCodeAction("x = 5;")}}};
  AddObject(game, "a/../../b", o);
  PackRoom r;
  r.creation_code = "x = 6;";
  AddRoom(game, "..\\..\\room", r);
  const std::vector<std::uint8_t> bytes = game.Build();

  const std::string scratch = Scratch();
  WriteBytes(scratch + "/game", bytes);
  std::vector<std::string> errors;
  ASSERT_TRUE(UnpackGame(scratch + "/game", scratch + "/project", errors)) << Joined(errors);
  std::vector<std::string> outside;
  // Any path under the scratch folder other than the game file and the project folder is one
  // written outside.
  for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
    const std::string path = entry.path().string();
    // rfind with position 0 is a starts-with test.
    if (path != scratch + "/game" && path.rfind(scratch + "/project", 0) != 0)
      outside.push_back(path);
  }
  EXPECT_TRUE(outside.empty()) << Joined(outside);
  EXPECT_FALSE(fs::exists("/tmp/absolute.gml"));
  // Names that differ only in case get files of their own.
  EXPECT_EQ(encore_test::ReadWhole(scratch + "/project/scripts/SCR.gml"), "x = 3;");
  EXPECT_EQ(encore_test::ReadWhole(scratch + "/project/scripts/scr_2.gml"), "x = 4;");
  std::string dir;
  // The game must come back byte for byte, so each original name is restored from the project, not
  // the file name made from it.
  EXPECT_TRUE(UnpackAndPack(bytes, dir) == bytes);
}

TEST(Unpack, DamagedGameFilesGiveAMessage) {
  const GameWriter rich = RichGame();
  // Built once to get the bytes that the damaged copies start from.
  const std::vector<std::uint8_t> block = rich.BuildMainBlock();
  const std::string scratch = Scratch();
  int refused = 0, taken = 0;
  // Cut short, or with a byte set to 0xFF, at many places of the main block
  // (the bytes after the preamble are rescrambled so that the damage is
  // what the reader sees).
  std::size_t preamble = 0;
  // The call is repeated only to learn the preamble's length. Scrambling is undone and redone from
  // one past that length, as the calls below pass.
  rich.BuildMainBlock(&preamble);
  // About 60 offsets spread over the block: the step is 1 + size / 60. A block of 6000 bytes is
  // damaged at 0, 101, 202 and so on.
  for (std::size_t at = 0; at < block.size(); at += 1 + block.size() / 60) {
    // Kind 0 cuts the plain bytes short at the offset; kind 1 sets the byte there to 0xFF.
    for (int kind = 0; kind < 2; ++kind) {
      // A fresh game each time, because only its main block is replaced.
      GameWriter damaged = RichGame();
      CStream plain(block);
      // The same seed and start undo the scrambling, so the damage lands on the plain bytes the
      // reader decodes.
      Unscramble(plain, rich.seed, static_cast<std::int64_t>(preamble) + 1, 0);
      std::vector<std::uint8_t> bytes = plain.Bytes();
      if (kind == 0)
        bytes.resize(at);
      else
        bytes[at] = 0xFF;
      CStream scrambled(bytes);
      Scramble(scrambled, rich.seed, static_cast<std::int64_t>(preamble) + 1, 0);
      // Only the main block changes; Build wraps it as for any game.
      damaged.main_block = scrambled.Bytes();
      WriteBytes(scratch + "/game", damaged.Build());
      // A folder of its own for each damaged copy, because unpacking refuses a folder that holds
      // files and accepted copies leave files behind.
      const std::string dir = scratch + "/p" + std::to_string(at) + "_" + std::to_string(kind);
      std::vector<std::string> errors;
      if (UnpackGame(scratch + "/game", dir, errors)) {
        ++taken;
      } else {
        ++refused;
        // A refused file gets exactly one message, and it starts with the game file's path.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind(scratch + "/game: ", 0), 0u) << errors[0];
      }
    }
  }
  // Of about 120 damaged copies, more than 40 must be refused.
  EXPECT_GT(refused, 40);
  EXPECT_GT(taken, 0);  // a changed value is not always damage

  const std::vector<std::uint8_t> whole = rich.Build();
  // The whole file cut to nothing, to 100 bytes, to three bytes past the game data offset, and to
  // one byte short of the end. Each must be refused with one message.
  for (std::size_t size :
       {std::size_t(0), std::size_t(100), kGameDataOffset + 3, whole.size() - 1}) {
    WriteBytes(scratch + "/cut",
               std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
    std::vector<std::string> errors;
    EXPECT_FALSE(UnpackGame(scratch + "/cut", scratch + "/cut_project", errors)) << size;
    EXPECT_EQ(errors.size(), 1u);
  }
}

// Records the runner's readers refuse are refused by name, whatever the
// writer put into them.
TEST(Unpack, RecordsTheRunnerRefusesNameTheirKind) {
  // Records the writers accept but the runner's readers refuse: an action of version 300, a
  // function action of nine arguments, an event of type 11, a room of version 540 and a background
  // of version 542.
  PackAction old = PackCodeAction("x = 1;");
  old.version = 300;
  PackAction nine = PackFunctionAction("f", std::vector<std::string>(9, "1"));
  PackObject old_action;
  old_action.events = {{0, 0, {old}}};
  PackTimeLine nine_texts;
  nine_texts.moments = {{0, {nine}}};
  PackObject late_event;
  late_event.last_type = 11;
  late_event.events = {{11, 0, {}}};
  PackRoom old_room;
  old_room.version = 540;
  PackBackground old_background;
  old_background.version = 542;
  const struct {
    std::function<void(GameWriter&)> add;
    const char* message;
  } cases[] = {
      {[&](GameWriter& g) { AddObject(g, "o", old_action); }, "an object is damaged"},
      {[&](GameWriter& g) { AddObject(g, "o", late_event); }, "an object is damaged"},
      {[&](GameWriter& g) { AddTimeLine(g, "t", nine_texts); }, "a time line is damaged"},
      {[&](GameWriter& g) { AddRoom(g, "r", old_room); }, "a room is damaged"},
      {[&](GameWriter& g) { AddBackground(g, "b", old_background); }, "a background is damaged"},
  };
  const std::string scratch = Scratch();
  for (const auto& c : cases) {
    GameWriter game;
    game.stub = kLauncherStub;
    ChooseSeedAndFillers(game, 3);
    // Each case puts its single record into an otherwise empty game.
    c.add(game);
    WriteBytes(scratch + "/game", game.Build());
    std::vector<std::string> errors;
    EXPECT_FALSE(UnpackGame(scratch + "/game", scratch + "/project", errors)) << c.message;
    // Exactly one message: the game's path, then the kind of record.
    EXPECT_EQ(Joined(errors), scratch + "/game: " + c.message + "\n");
  }
}

TEST(Unpack, RefusesAFolderThatHoldsFiles) {
  const std::string scratch = Scratch();
  WriteBytes(scratch + "/game", RichGame().Build());
  WriteFiles(scratch + "/project", {{"keep.txt", "mine"}});
  std::vector<std::string> errors;
  // The folder is refused before anything is written into it.
  EXPECT_FALSE(UnpackGame(scratch + "/game", scratch + "/project", errors));
  EXPECT_EQ(Joined(errors), scratch + "/project: the project folder must not exist or be empty\n");
  // The refusal leaves the file already there as it was.
  EXPECT_EQ(encore_test::ReadWhole(scratch + "/project/keep.txt"), "mine");
}

}  // namespace

// Every function of the action library is named by its function and
// arguments in a project, and the game survives unpacking and packing again.
TEST(ProjectRoundTrip, EveryLibraryActionPacksAndUnpacks) {
  // The built-in table is filled before it is counted and searched.
  RegisterBuiltinFunctions();
  GameWriter game;
  PackObject object;
  PackObjectEvent create;
  int actions = 0;
  for (int id = 0; id < BuiltinFunctionCount(); ++id) {
    const RFunction& f = BuiltinFunction(id);
    // Only names that start with "action_" are packed, each as a function action with argc
    // arguments of "1".
    if (f.name.rfind("action_", 0) != 0) continue;
    PackAction a = PackFunctionAction(f.name, std::vector<std::string>(std::size_t(f.argc), "1"));
    a.may_be_relative = true;
    // Every other action is relative, so both settings pass through.
    a.relative = actions % 2 == 1;
    create.actions.push_back(a);
    ++actions;
  }
  // The table holds 125 action_ functions; a change to the table changes this count.
  EXPECT_EQ(actions, 125);
  object.events.push_back(create);
  AddObject(game, "obj_actions", object);
  PackRoom room;
  // One instance of object 0, obj_actions, so the game has a room.
  room.instances.push_back({0, 0, 0, 100001, ""});
  AddRoom(game, "room_a", room);
  // The first pass settles the packer's own choices (seed, settings); the
  // actions must then come back byte for byte.
  std::string dir;
  const std::vector<std::uint8_t> packed = UnpackAndPack(game.Build(), dir);
  ASSERT_FALSE(packed.empty());
  const std::vector<std::uint8_t> again = UnpackAndPack(packed, dir);
  EXPECT_TRUE(again == packed) << "the repacked game differs; see " << dir;
  const std::string manifest = encore_test::ReadWhole(dir + "/project.json");
  // The manifest names each action by its function, action_draw_health among them.
  EXPECT_NE(manifest.find("\"function\": \"action_draw_health\""), std::string::npos);
}
