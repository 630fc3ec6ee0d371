/*
 * Tests the save file layer by layer: record to XML, XML to cipher text, cipher text to Base64,
 * and Base64 inside an outer document on disk. Some tests take a file apart by hand to pin the
 * format, others build damaged files at a chosen layer and check which log line results. The rest
 * follow SaveStore through its file handling: the backup, the temporary file, setting unreadable
 * files aside and reporting failed writes. Most work on the fixture's save path and use its
 * captured log as evidence.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "game/persistence/Cryptography.h"
#include "game/persistence/FileSave.h"
#include "game/persistence/SavePassPhrase.h"
#include "tests/game/persistence/SaveTestSupport.h"

namespace {

using game::SaveClass;
using game::SaveSystem::Base64Decode;
using game::SaveSystem::Base64Encode;
using game::SaveSystem::Bytes;
using game::SaveSystem::Cryptography;
using game::SaveSystem::FileFormat;
using game::SaveSystem::FileSave;
using persisttest::FullRecord;
using persisttest::kPhrase;
using persisttest::ReadText;
using persisttest::WriteText;

// The message tells which layer failed. The decrypt line covers a sound outer document whose text
// cannot be decoded, decrypted or parsed as a record; the load line covers the outer document
// itself.
constexpr const char* kDecryptError = "Error while decrypting: Read ERRORS-file.\n";
constexpr const char* kLoadError = "Error while loading: Read ERRORS-file.\n";
constexpr const char* kSaveError = "Error while saving: Read ERRORS-file.\n";

class SaveFileTest : public persisttest::SaveTest {};

TEST_F(SaveFileTest, EveryFieldSurvivesTheFile) {
    auto store = Store();
    ASSERT_TRUE(store.SaveGameWithSaveClass(FullRecord()));
    auto back = store.SaveGameFile();
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, FullRecord());
    EXPECT_EQ((*back->JasonWeapons)[2], std::nullopt);   // a null item stays null
    EXPECT_EQ((*back->BillWear)[1], std::string());       // an empty item stays empty
    EXPECT_TRUE(back->BillBullets && back->BillBullets->empty());

    SaveClass sparse;  // a survivor never saved: every array absent
    sparse.level = 3;
    ASSERT_TRUE(store.SaveGameWithSaveClass(sparse));
    // Absent arrays must come back absent rather than empty, because the equality check tells the
    // two apart.
    EXPECT_EQ(store.SaveGameFile(), sparse);
}

TEST_F(SaveFileTest, PlaintextIsTheRecordXmlWithTheDeclarationDirectlyBeforeTheRoot) {
    Cryptography crypto(kPhrase);
    SaveClass r = FullRecord();
    // Dropped so that the check further down can show a null array leaves no element at all.
    r.EmilyWear.reset();
    auto xml = crypto.DecryptString(crypto.Encrypt(r));
    ASSERT_TRUE(xml);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. It also fixes that level and coins come first, in that order.
    EXPECT_EQ(xml->rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><SaveClass "
                         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><level>12</level><coins>345</coins>",
                         0),
              0u)
        << *xml;
    EXPECT_NE(xml->find("<noAds>true</noAds><isAlcohol>false</isAlcohol>"), std::string::npos);
    EXPECT_NE(xml->find("<JasonWear><string>Nothing</string><string>Underpants</string><string>FlipFlops</string>"
                        "</JasonWear>"),
              std::string::npos);
    EXPECT_NE(xml->find("<string>Revolver</string><string xsi:nil=\"true\" /></JasonWeapons>"), std::string::npos);
    EXPECT_NE(xml->find("<JasonBullets><int>7</int><int>0</int></JasonBullets>"), std::string::npos);
    EXPECT_NE(xml->find("<haveShotgunSilencer><boolean>false</boolean>"), std::string::npos);
    EXPECT_NE(xml->find("<string>Lucy &amp; &lt;friends&gt;</string>"), std::string::npos);
    EXPECT_EQ(xml->find("EmilyWear"), std::string::npos);  // a null array is omitted
    EXPECT_EQ(xml->find('\n'), std::string::npos);
    // 12 is the length of the closing tag, so nothing may follow it, not even a line break.
    EXPECT_EQ(xml->substr(xml->size() - 12), "</SaveClass>");
}

TEST_F(SaveFileTest, OuterDocumentHoldsTheBase64OnTheSecondLine) {
    auto store = Store();
    ASSERT_TRUE(store.SaveGameWithSaveClass(FullRecord()));
    std::string file = ReadText(SavePath());
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<string>";
    ASSERT_EQ(file.rfind(head, 0), 0u) << file;
    // 9 is the length of the closing tag, which is also cut off below to leave the bare Base64.
    ASSERT_EQ(file.substr(file.size() - 9), "</string>");
    std::string b64 = file.substr(head.size(), file.size() - head.size() - 9);
    // The allowed set has no white space, so the Base64 must be one unbroken run.
    EXPECT_EQ(b64.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    auto cipherText = Base64Decode(b64);
    ASSERT_TRUE(cipherText);
    // The cipher works in blocks of 8 bytes and padding fills the last one, so any other length
    // would mean a truncated text.
    EXPECT_EQ(cipherText->size() % 8, 0u);
    auto plain = Cryptography::Decrypt(*cipherText, kPhrase);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), FullRecord().ToXml());
}

// Any well-formed outer document is read: with or without line breaks, declaration, namespaces.
class OuterDocumentForms : public persisttest::SaveTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OuterDocumentForms, Read) {
    std::string b64 = Cryptography(kPhrase).Encrypt(FullRecord());
    std::string doc = GetParam();
    // Each form carries the marker B64 once, and the real cipher text takes its place. The forms
    // thus differ only in the wrapping around the same payload.
    doc.replace(doc.find("B64"), 3, b64);
    WriteText(SavePath(), doc);
    EXPECT_EQ(Store().SaveGameFile(), FullRecord()) << doc;
    // An accepted form must be read silently; a log line would mean it went through an error path.
    EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, OuterDocumentForms,
    ::testing::Values(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<string>B64</string>",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><string>B64</string>",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<string>B64</string>\r\n",
        "<string>B64</string>",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<string>B64</string>",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<string xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">B64</string>",
        "<?xml version=\"1.0\"?>\n<string xmlns=\"http://tempuri.org/\">B64</string>\n",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<string>\n  B64\n</string>\n",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- saved -->\n<string><![CDATA[B64]]></string>"));

// Files that are not a save: each reads as no save with its log line, is kept aside unchanged
// when the next save is written, and that save then reads back.
struct BadFile {
    const char* name;
    const char* logLine;
    // Built when the test runs rather than when the suite is registered, so the encryption happens
    // inside the test.
    std::function<std::string()> content;
};

// Gives any text a sound outer document, so that a failure must come from what is inside.
std::string Wrap(const std::string& b64) { return FileSave(FileFormat::Xml).Encode(b64); }
// Encrypts with the right phrase, so decryption succeeds and only the plaintext itself can be at
// fault.
std::string EncryptedText(const std::string& plain) { return *Cryptography(kPhrase).EncryptString(plain); }

class UnreadableSave : public persisttest::SaveTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(UnreadableSave, CountsAsNoSaveAndIsKeptAsideByTheNextSave) {
    const std::string content = GetParam().content();
    WriteText(SavePath(), content);
    auto store = Store();

    EXPECT_EQ(store.SaveGameFile(), std::nullopt);
    EXPECT_TRUE(log.Contains(GetParam().logLine)) << (log.lines().empty() ? "" : log.lines().back());
    // With neither a readable save nor a backup, the game opens level 1.
    EXPECT_EQ(store.LevelToOpen(), 1);

    SaveClass next = FullRecord();
    next.level = 5;
    ASSERT_TRUE(store.SaveGameWithSaveClass(next));
    EXPECT_EQ(store.SaveGameFile(), next);

    // The part of the name after the prefix is not fixed here, so the file is found by its prefix.
    std::string aside;
    for (const auto& name : persisttest::FolderNames(TempDir()))
        if (name.rfind("save.xml.unreadable-", 0) == 0) aside = name;
    ASSERT_FALSE(aside.empty());
    // The bytes must match exactly: the file is moved or copied as it was, not rewritten.
    EXPECT_EQ(ReadText(TempDir() + "/" + aside), content);
    EXPECT_FALSE(std::filesystem::exists(SavePath() + ".bak"));  // the unreadable file did not become the backup
}

// The cases go from the inside of the file outwards. Dropping one Base64 character leaves a length
// that is not a multiple of 4. The coins value 2147483648 is one more than a 32-bit int can hold,
// and must be refused rather than wrapped round to a negative number. The last four cases break
// the outer document and so expect the load line instead of the decrypt line.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableSave,
    ::testing::Values(
        BadFile{"NotBase64", kDecryptError, [] { return Wrap("this is not base64!"); }},
        BadFile{"Base64BadLength", kDecryptError, [] { return Wrap(EncryptedText("<x/>").substr(1)); }},
        BadFile{"BadPadding", kDecryptError,
                [] {
                    // Dropping the last block leaves record text where the padding should be.
                    auto c = *Base64Decode(Cryptography(kPhrase).Encrypt(FullRecord()));
                    // Removing exactly one 8-byte block keeps the length a multiple of 8, so the
                    // length check passes and the padding has to catch it.
                    c.resize(c.size() - 8);
                    return Wrap(Base64Encode(c));
                }},
        BadFile{"CipherTextNotWholeBlocks", kDecryptError,
                [] {
                    auto c = *Base64Decode(Cryptography(kPhrase).Encrypt(FullRecord()));
                    // One byte short of whole blocks. Encoding it again gives valid Base64, so the
                    // failure comes from the cipher step and not from decoding.
                    c.pop_back();
                    return Wrap(Base64Encode(c));
                }},
        BadFile{"OtherPassPhrase", kDecryptError, [] { return Wrap(Cryptography("another-passphrase").Encrypt(FullRecord())); }},
        BadFile{"PlaintextNotXml", kDecryptError, [] { return Wrap(EncryptedText("level=12")); }},
        BadFile{"PlaintextOtherRoot", kDecryptError,
                [] { return Wrap(EncryptedText("<?xml version=\"1.0\"?><Save><level>3</level></Save>")); }},
        BadFile{"PlaintextBadInt", kDecryptError,
                [] { return Wrap(EncryptedText("<SaveClass><level>twelve</level></SaveClass>")); }},
        BadFile{"PlaintextIntOverflow", kDecryptError,
                [] { return Wrap(EncryptedText("<SaveClass><coins>2147483648</coins></SaveClass>")); }},
        BadFile{"PlaintextNullInt", kDecryptError,
                [] {
                    // A null item is allowed in a string array, where it becomes nullopt, but an
                    // int has no null form, so the whole record is refused.
                    return Wrap(EncryptedText("<SaveClass xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                              "<karma><int xsi:nil=\"true\"/></karma></SaveClass>"));
                }},
        BadFile{"PlaintextNotUtf8", kDecryptError, [] { return Wrap(EncryptedText("<SaveClass>\xC3(</SaveClass>")); }},
        BadFile{"PlaintextSurrogateReference", kDecryptError,
                [] { return Wrap(EncryptedText("<SaveClass><JasonWear><string>&#xD800;</string></JasonWear></SaveClass>")); }},
        BadFile{"EmptyText", kDecryptError, [] { return Wrap(""); }},
        BadFile{"OuterNotXml", kLoadError, [] { return std::string("<string>unterminated"); }},
        BadFile{"OuterOtherRoot", kLoadError, [] { return "<?xml version=\"1.0\"?>\n<text>" + EncryptedText("<SaveClass/>") + "</text>"; }},
        BadFile{"OuterTwoRoots", kLoadError, [] { return "<string>" + EncryptedText("<SaveClass/>") + "</string><string/>"; }},
        BadFile{"EmptyFile", kLoadError, [] { return std::string(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFileTest, RecordReaderIgnoresUnknownElementsAndKeepsDefaults) {
    // Unknown elements are skipped both at the top level and inside an array, so the note does not
    // become an item. Spaces around a number are ignored, and 1 counts as true. The nil attribute
    // is recognised by its namespace address, since the prefix here is i and not xsi.
    auto r = SaveClass::FromXml(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><SaveClass xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<future>1</future><coins> 17 </coins><JasonWear><string>Nothing</string><note/><string i:nil=\"true\"/>"
        "</JasonWear><noAds>1</noAds></SaveClass>");
    ASSERT_TRUE(r);
    SaveClass expected;
    expected.coins = 17;
    expected.noAds = true;
    expected.JasonWear = std::vector<game::Text>{"Nothing", std::nullopt};
    EXPECT_EQ(*r, expected);
}

struct Base64Case {
    const char* text;
    // No value means the text must be refused; an empty string is a valid result, as for the empty
    // text.
    std::optional<std::string> bytes;
};

class Base64Strict : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64Strict, Decode) {
    auto got = Base64Decode(GetParam().text);
    if (!GetParam().bytes) {
        EXPECT_EQ(got, std::nullopt) << GetParam().text;
        return;
    }
    ASSERT_TRUE(got) << GetParam().text;
    EXPECT_EQ(std::string(got->begin(), got->end()), *GetParam().bytes);
    // Encoding must give back the same text, so each accepted input is the one spelling of its
    // bytes.
    EXPECT_EQ(Base64Encode(*got), GetParam().text);
}

// Zh== is refused because of its spare bits: h stands for 33, or 100001, and its low four bits
// 0001 belong to no byte, while g in Zg== is 100000 and leaves zeros. Zm9= fails the same way with
// two spare bits. Line breaks, spaces, misplaced padding and the URL-style characters - and _ are
// refused too.
INSTANTIATE_TEST_SUITE_P(Cases, Base64Strict,
                         ::testing::Values(Base64Case{"", ""}, Base64Case{"Zg==", "f"}, Base64Case{"Zm8=", "fo"},
                                           Base64Case{"Zm9v", "foo"}, Base64Case{"+/+/", "\xfb\xff\xbf"},
                                           Base64Case{"Zg=", {}}, Base64Case{"Zg", {}}, Base64Case{"Z===", {}},
                                           Base64Case{"Zh==", {}}, Base64Case{"Zm9=", {}},
                                           Base64Case{"Zm9v\n", {}}, Base64Case{"Zm 9v", {}},
                                           Base64Case{"=Zg=", {}}, Base64Case{"Zg==Zg==", {}},
                                           Base64Case{"Zm9!", {}}, Base64Case{"Zm-_", {}}));

// Pass-phrase characters beyond ASCII turn into '?' (two for one beyond U+FFFF), so the phrase
// with them and the phrase with the question marks make the same key.
struct PhraseCase {
    const char* phrase;
    const char* asBytes;
};

class PassPhraseBytes : public ::testing::TestWithParam<PhraseCase> {};

TEST_P(PassPhraseBytes, SameKeyAsTheQuestionMarkForm) {
    auto bytes = game::SaveSystem::PasswordBytes(GetParam().phrase);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), GetParam().asBytes);
    std::string plain = "<SaveClass />";
    Bytes input(plain.begin(), plain.end());
    // Encrypting with the original phrase and decrypting with its question-mark form only gives
    // the input back if both lead to the same key.
    auto out = Cryptography::Decrypt(Cryptography::Encrypt(input, GetParam().phrase), GetParam().asBytes);
    EXPECT_EQ(out, input);
}

// The accented letter and the euro sign take two and three bytes in UTF-8 but give one question
// mark each, so the count follows characters, not bytes. The four-byte character between x and y
// gives two. Bytes that are not valid UTF-8, such as FF or a cut-off C3, give one each.
INSTANTIATE_TEST_SUITE_P(Phrases, PassPhraseBytes,
                         ::testing::Values(PhraseCase{"plain-ascii", "plain-ascii"},
                                           PhraseCase{"caf\xC3\xA9-\xE2\x82\xAC", "caf?-?"},
                                           PhraseCase{"x\xF0\x9F\x98\x80y", "x??y"},
                                           PhraseCase{"bad\xFF\xC3", "bad??"}));

TEST_F(SaveFileTest, CipherStepFailuresGiveEmptyBytes) {
    // 13 bytes are one block of 8 and 5 left over, which cannot be cipher text.
    Bytes notBlocks(13, 0x41);
    EXPECT_TRUE(Cryptography::Decrypt(notBlocks, kPhrase).empty());
    // Even an empty plaintext encrypts to a block of padding, so cipher text of no length is
    // refused as well.
    EXPECT_TRUE(Cryptography::Decrypt({}, kPhrase).empty());
    EXPECT_EQ(Cryptography::Encrypt({}, kPhrase).size(), 8u);  // an empty input is one block of padding
}

TEST_F(SaveFileTest, WritingKeepsThePreviousSaveAsBackupAndLeavesNoTemporaryFile) {
    auto store = Store();
    SaveClass first = FullRecord();
    SaveClass second = FullRecord();
    second.level = 13;
    ASSERT_TRUE(store.SaveGameWithSaveClass(first));
    // The first save has nothing to back up. Comparing the whole folder listing also catches a
    // temporary file left behind.
    EXPECT_EQ(persisttest::FolderNames(TempDir()), (std::vector<std::string>{"save.xml"}));
    ASSERT_TRUE(store.SaveGameWithSaveClass(second));
    EXPECT_EQ(persisttest::FolderNames(TempDir()), (std::vector<std::string>{"save.xml", "save.xml.bak"}));
    EXPECT_EQ(store.SaveGameFile(), second);
    // The backup is a complete save in its own right, readable by a store that is pointed at it.
    EXPECT_EQ(game::SaveStore(SavePath() + ".bak", kPhrase).SaveGameFile(), first);
}

TEST_F(SaveFileTest, WriteIntoAMissingFolderFailsWithItsLogLineAndTellsTheHandler) {
    std::vector<std::string> told;
    // The handler is shared by all stores and refers to the local list, so it has to be removed
    // again before the test ends.
    game::SaveStore::SetFailureHandler([&](const std::string& why) { told.push_back(why); });
    // The count is shared across stores and may already be above zero from earlier tests, so only
    // the difference is checked.
    const int failuresBefore = game::SaveStore::failures();
    game::SaveStore store(TempDir() + "/missing/save.xml", kPhrase);
    EXPECT_FALSE(store.SaveGameWithSaveClass(FullRecord()));
    game::SaveStore::SetFailureHandler(nullptr);
    EXPECT_TRUE(log.Contains(kSaveError));
    EXPECT_TRUE(log.Contains("Progress could not be saved to " + TempDir() + "/missing/save.xml"));
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(game::SaveStore::failures(), failuresBefore + 1);
    // A failed save must not create the folder it was missing.
    EXPECT_FALSE(std::filesystem::exists(TempDir() + "/missing"));
}

// A link planted where the temporary file goes (to make the game overwrite another file) is
// replaced, never followed.
TEST_F(SaveFileTest, APlantedLinkAtTheTemporaryFileIsNotFollowed) {
    const std::string victim = TempDir() + "/victim.txt";
    WriteText(victim, "keep me");
    std::filesystem::create_symlink(victim, SavePath() + ".tmp");
    auto store = Store();
    ASSERT_TRUE(store.SaveGameWithSaveClass(FullRecord()));
    EXPECT_EQ(ReadText(victim), "keep me");
    EXPECT_EQ(store.SaveGameFile(), FullRecord());
    // The status of the link itself is asked for. A plain exists would follow the link and answer
    // for its target instead.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(SavePath() + ".tmp")));
}

// A damaged save beside a good backup: the backup is read (and said so in the log), and the next
// save keeps the damaged file aside and leaves the backup as it was.
TEST_F(SaveFileTest, ADamagedSaveFallsBackOnItsBackup) {
    auto store = Store();
    SaveClass first = FullRecord();
    first.level = 7;
    SaveClass second = FullRecord();
    second.level = 8;
    // Two saves are needed: the second pushes the first into the backup, and only then is the main
    // file damaged.
    ASSERT_TRUE(store.SaveGameWithSaveClass(first));
    ASSERT_TRUE(store.SaveGameWithSaveClass(second));
    WriteText(SavePath(), Wrap("damaged on the disk"));

    EXPECT_EQ(store.SaveGameFile(), first);
    EXPECT_TRUE(log.Contains("was read instead")) << (log.lines().empty() ? "" : log.lines().back());
    // The level comes from the backup as well, so it is 7 and neither the damaged save's 8 nor the
    // level 1 of a new game.
    EXPECT_EQ(store.LevelToOpen(), 7);

    SaveClass third = FullRecord();
    third.level = 9;
    ASSERT_TRUE(store.SaveGameWithSaveClass(third));
    EXPECT_EQ(store.SaveGameFile(), third);
    // Had the damaged file been turned into the backup in the usual way, the only good older save
    // would have been lost here.
    EXPECT_EQ(game::SaveStore(SavePath() + ".bak", kPhrase).SaveGameFile(), first);
    bool aside = false;
    for (const auto& name : persisttest::FolderNames(TempDir())) aside = aside || name.rfind("save.xml.unreadable-", 0) == 0;
    EXPECT_TRUE(aside);

    // A deleted save is a new game, whatever backup is left.
    store.DeleteSave();
    EXPECT_EQ(store.SaveGameFile(), std::nullopt);
}

TEST_F(SaveFileTest, MissingFileIsNoSaveWithoutALogLine) {
    EXPECT_EQ(Store().SaveGameFile(), std::nullopt);
    // The caller's fallback is returned for a missing file. This is the ordinary state before the
    // first save, so nothing is logged.
    EXPECT_EQ(FileSave(FileFormat::Xml).ReadFromFile(SavePath(), "fallback"), "fallback");
    EXPECT_TRUE(log.lines().empty());
}

class FileSaveFormats : public persisttest::SaveTest, public ::testing::WithParamInterface<FileFormat> {};

TEST_P(FileSaveFormats, ValueRoundTripsAndBrokenFileIsNone) {
    FileSave file(GetParam());
    // Markup characters, quotes, a line break and a non-ASCII letter each need care in some
    // format. In XML a raw carriage return would be turned into a plain line feed by the parser,
    // so it must be written escaped to survive.
    const std::string value = "a < b & \"c\"\r\n\xC3\xA9";
    ASSERT_TRUE(file.WriteToFile(SavePath(), value));
    EXPECT_EQ(file.ReadFromFile(SavePath()), value);
    // Five bytes are too few for a complete value in any of the three formats, so the reader must
    // report none and log it.
    WriteText(SavePath(), ReadText(SavePath()).substr(0, 5));
    EXPECT_EQ(file.ReadFromFile(SavePath()), std::nullopt);
    EXPECT_TRUE(log.Contains(kLoadError));
}

INSTANTIATE_TEST_SUITE_P(Formats, FileSaveFormats,
                         ::testing::Values(FileFormat::Xml, FileFormat::Json, FileFormat::Binary));

TEST_F(SaveFileTest, BuildPassPhraseIsEighteenCharactersAndNeverLogged) {
    const std::string& phrase = game::SaveSystem::SavePassPhrase();
    EXPECT_EQ(phrase.size(), 18u);
    game::SaveStore store(SavePath(), phrase);
    // From here the test walks through saving, loading, a failed load, saving over an unreadable
    // file and deleting, so that the log holds lines from each of these paths.
    ASSERT_TRUE(store.SaveGame("Jason", {}, {}));
    EXPECT_TRUE(store.SaveGameFile());
    WriteText(SavePath(), Wrap("broken"));
    EXPECT_FALSE(store.SaveGameFile());
    EXPECT_TRUE(store.SaveGameWithSaveClass(FullRecord()));
    store.DeleteSave();
    // Without any lines the loop below would pass without checking anything.
    ASSERT_FALSE(log.lines().empty());
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(phrase), std::string::npos) << line;
}

}  // namespace
