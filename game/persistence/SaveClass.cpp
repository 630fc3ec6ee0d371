/*
 * Turns the progress record into XML text and back. One table pairs each element name with a
 * pointer to the member behind it: ToXml walks the table in order with a Writer, and FromXml looks
 * up each child of the root in it and hands the member to a Reader, with std::visit choosing the
 * overload by the member's type. Nulls keep their own forms: a null array is left out of the text,
 * a null string item is an element marked nil. A value that fails to parse ends the reading, and
 * no part of the record is returned.
 */
#include "game/persistence/SaveClass.h"

#include <charconv>
#include <cstdint>
#include <utility>
#include <variant>

#include "game/persistence/Utf8.h"
#include "game/persistence/XmlRoot.h"

namespace game {

namespace {

// Compared with what a prefix is bound to, so a file that uses another prefix than xsi for this
// namespace is understood too.
constexpr std::string_view kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="utf-8"?>)";
// The nil items written below rely on the xsi prefix declared here: unbound, it would not lead
// IsNil to the right namespace, and the null would be lost on reading back.
constexpr std::string_view kRootStart =
    R"(<SaveClass xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">)";

using Member = std::variant<int SaveClass::*, bool SaveClass::*, Array<Text> SaveClass::*, Array<int> SaveClass::*,
                            Array<bool> SaveClass::*>;

// A member of SaveClass without an entry in the table below is neither written nor read. Changing
// a name there means that elements under the old name are ignored.
struct Field {
    std::string_view name;
    Member member;
};

// One table drives both directions, so the element order of the file is the order here.
const std::array<Field, 22> kFields = {{
    {"level", &SaveClass::level},
    {"coins", &SaveClass::coins},
    {"score", &SaveClass::score},
    {"noAds", &SaveClass::noAds},
    {"isAlcohol", &SaveClass::isAlcohol},
    {"FBLiked", &SaveClass::FBLiked},
    {"zombiesKilled", &SaveClass::zombiesKilled},
    {"JasonWear", &SaveClass::JasonWear},
    {"JasonWeapons", &SaveClass::JasonWeapons},
    {"JasonBullets", &SaveClass::JasonBullets},
    {"EmilyWear", &SaveClass::EmilyWear},
    {"EmilyWeapons", &SaveClass::EmilyWeapons},
    {"EmilyBullets", &SaveClass::EmilyBullets},
    {"BillWear", &SaveClass::BillWear},
    {"BillWeapons", &SaveClass::BillWeapons},
    {"BillBullets", &SaveClass::BillBullets},
    {"currentWeapon", &SaveClass::currentWeapon},
    {"karma", &SaveClass::karma},
    {"cola", &SaveClass::cola},
    {"lightSourceNum", &SaveClass::lightSourceNum},
    {"haveMagnumSilencer", &SaveClass::haveMagnumSilencer},
    {"haveShotgunSilencer", &SaveClass::haveShotgunSilencer},
}};

// ---- writing ----

void AppendEscaped(std::string& out, std::string_view text) {
    // Only element content passes through here, no attribute values, so quotes can stay as they
    // are. For example, a & b becomes a &amp; b.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\r': out += "&#xD;"; break;  // a bare CR would be folded into LF by any reader
            default: out += c;
        }
    }
}

// The name is written unescaped, which works because callers pass only names fixed in this code:
// those of the table and of the item types.
void AppendElement(std::string& out, std::string_view name, std::string_view text) {
    out += '<';
    out += name;
    out += '>';
    AppendEscaped(out, text);
    out += "</";
    out += name;
    out += '>';
}

void AppendItem(std::string& out, int v) { AppendElement(out, "int", std::to_string(v)); }
void AppendItem(std::string& out, bool v) { AppendElement(out, "boolean", v ? "true" : "false"); }
// Null, empty and filled text each get their own form. Without the nil mark a null item would come
// back as the empty text.
void AppendItem(std::string& out, const Text& v) {
    if (!v)
        out += R"(<string xsi:nil="true" />)";
    else if (v->empty())
        out += "<string />";
    else
        AppendElement(out, "string", *v);
}

// Writes one member under the given element name; the type of the value picks the overload, and
// the template takes every kind of array. It holds references into the caller's data, so it is
// made for a single call and not kept.
struct Writer {
    std::string& out;
    std::string_view name;
    void operator()(int v) const { AppendElement(out, name, std::to_string(v)); }
    void operator()(bool v) const { AppendElement(out, name, v ? "true" : "false"); }
    template <class T>
    void operator()(const Array<T>& a) const {
        if (!a) return;  // a null array is omitted
        // An empty array still gets its element, because a missing one leaves the member null on
        // reading, and the two compare unequal.
        if (a->empty()) {
            out += '<';
            out += name;
            out += " />";
            return;
        }
        out += '<';
        out += name;
        out += '>';
        for (const auto& item : *a) AppendItem(out, item);
        out += "</";
        out += name;
        out += '>';
    }
};

// ---- reading ----

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The result is a view into the same characters, so it lives only as long as the text passed in.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsXmlSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsXmlSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Cuts after the first colon, so x:int and int both give int. Array items are matched this way,
// while the record's own elements are matched by their full name.
std::string_view LocalName(std::string_view qualified) {
    size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// The namespace a prefix is bound to at `node`, by the nearest declaration; empty when unbound.
std::string_view NamespaceOf(ash::XmlNode node, std::string_view prefix) {
    // The attribute xmlns declares the default namespace, xmlns:xsi the prefix xsi. When only the
    // root declares xsi, an array item is resolved on the third pass of the loop: item, array,
    // root.
    std::string attr = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    for (; node; node = node.parent()) {
        if (ash::XmlAttribute a = node.attribute(attr)) return a.value();
    }
    return {};
}

// True when the element carries xsi:nil="true" (under whatever prefix the XML-Schema-instance
// namespace is bound to).
bool IsNil(ash::XmlNode element, std::string* error) {
    for (ash::XmlAttribute a : element.attributes()) {
        std::string_view name = a.name();
        size_t colon = name.find(':');
        // An unprefixed attribute belongs to no namespace, so a plain nil does not count.
        if (colon == std::string_view::npos || name.substr(colon + 1) != "nil") continue;
        if (NamespaceOf(element, name.substr(0, colon)) != kXsiNamespace) continue;
        std::string_view v = Trim(a.value());
        if (v == "true" || v == "1") return true;
        if (v == "false" || v == "0") return false;
        if (error) *error = "invalid nil attribute on <" + std::string(element.name()) + ">";
        return false;
    }
    return false;
}

// The text of an element that may hold only character data.
bool TextOf(ash::XmlNode element, std::string& out, std::string* error) {
    // Text is gathered piece by piece, and nodes that are neither text nor element are passed
    // over. Clearing first keeps the caller's earlier content out of the result.
    out.clear();
    for (ash::XmlNode c : element.children()) {
        if (c.IsText())
            out += c.value();
        else if (c.IsElement()) {
            if (error) *error = "unexpected element <" + std::string(c.name()) + "> in <" + std::string(element.name()) + ">";
            return false;
        }
    }
    return true;
}

// The whole trimmed text must be one decimal number within the range of int. For 12a from_chars
// stops after two digits, so the comparison with the end of the text gives false although out
// already holds 12; callers must not use out after a failure.
bool ParseInt(std::string_view text, int& out) {
    text = Trim(text);
    // from_chars accepts no plus sign, so it is dropped here. The inner check refuses +-5, which
    // would otherwise be read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

// Case matters: True is refused. On failure out keeps its value.
bool ParseBool(std::string_view text, bool& out) {
    text = Trim(text);
    if (text == "true" || text == "1") return out = true, true;
    if (text == "false" || text == "0") return out = false, true;
    return false;
}

// Returns false in every case, so that a caller can report and give up in one statement. A null
// error only drops the message.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// A nil mark is not looked at for plain fields: an empty level element marked nil has no digits,
// so it fails here and the record with it.
bool ReadScalar(ash::XmlNode e, int& out, std::string* error) {
    std::string text;
    if (!TextOf(e, text, error)) return false;
    if (!ParseInt(text, out)) return Fail(error, "<" + std::string(e.name()) + "> is not an int: '" + text + "'");
    return true;
}

bool ReadScalar(ash::XmlNode e, bool& out, std::string* error) {
    std::string text;
    if (!TextOf(e, text, error)) return false;
    if (!ParseBool(text, out)) return Fail(error, "<" + std::string(e.name()) + "> is not a boolean: '" + text + "'");
    return true;
}

// The text is not trimmed, unlike numbers and booleans, so spaces around a string item are kept.
bool ReadScalar(ash::XmlNode e, std::string& out, std::string* error) {
    if (!TextOf(e, out, error)) return false;
    // A character reference can name what UTF-8 cannot hold (&#xD800;); such a text could not be saved again.
    if (!IsValidUtf8(out)) return Fail(error, "a string item is not valid text");
    return true;
}

// Ties an item type to its element name inside an array and to the way it is read. The names must
// equal those AppendItem writes; otherwise Reader would skip the items as unknown.
template <class T>
struct ItemTraits;
template <>
struct ItemTraits<int> {
    static constexpr std::string_view name = "int";
    static bool Read(ash::XmlNode e, int& out, std::string* error) {
        if (IsNil(e, error)) return Fail(error, "a null int item");
        return ReadScalar(e, out, error);
    }
};
template <>
struct ItemTraits<bool> {
    static constexpr std::string_view name = "boolean";
    static bool Read(ash::XmlNode e, bool& out, std::string* error) {
        if (IsNil(e, error)) return Fail(error, "a null boolean item");
        return ReadScalar(e, out, error);
    }
};
template <>
struct ItemTraits<Text> {
    static constexpr std::string_view name = "string";
    static bool Read(ash::XmlNode e, Text& out, std::string* error) {
        if (IsNil(e, error)) {
            out.reset();
            return true;
        }
        // An element without content thus becomes the empty text, not null.
        out.emplace();
        return ReadScalar(e, *out, error);
    }
};

// The counterpart of Writer: fills one member from one element. False makes FromXml refuse the
// whole record.
struct Reader {
    ash::XmlNode e;
    std::string* error;
    bool operator()(int& v) const { return ReadScalar(e, v, error); }
    bool operator()(bool& v) const { return ReadScalar(e, v, error); }
    template <class T>
    bool operator()(Array<T>& a) const {
        if (IsNil(e, error)) {
            a.reset();
            return true;
        }
        // Starts a new array, so when an element occurs twice the later one replaces the earlier
        // instead of adding to it.
        a.emplace();
        for (ash::XmlNode item : e.children()) {
            if (!item.IsElement()) continue;
            if (LocalName(item.name()) != ItemTraits<T>::name) continue;  // unknown elements are ignored
            T value{};
            if (!ItemTraits<T>::Read(item, value, error)) return false;
            a->push_back(std::move(value));
        }
        return true;
    }
};

}  // namespace

// The position in kPersonageNames is the result, so that list must keep the order of kJason,
// kEmily and kBill. The comparison is exact: jason gives -1.
int PersonageIndex(std::string_view name) {
    for (size_t i = 0; i < kPersonageNames.size(); ++i)
        if (kPersonageNames[i] == name) return static_cast<int>(i);
    return -1;
}

// Neighbouring parameters often share a type, so two swapped arguments, such as JasonWear and
// JasonWeapons, still compile. The arrays are taken by value and moved into the members.
SaveClass::SaveClass(int level, int coins, int score, bool noAds, bool isAlcohol, bool FBLiked, int zombiesKilled,
                     Array<Text> JasonWear, Array<Text> JasonWeapons, Array<int> JasonBullets, Array<Text> EmilyWear,
                     Array<Text> EmilyWeapons, Array<int> EmilyBullets, Array<Text> BillWear,
                     Array<Text> BillWeapons, Array<int> BillBullets, Array<Text> currentWeapon, Array<int> karma,
                     Array<int> cola, Array<int> lightSourceNum, Array<bool> haveMagnumSilencer,
                     Array<bool> haveShotgunSilencer)
    : level(level),
      coins(coins),
      score(score),
      noAds(noAds),
      isAlcohol(isAlcohol),
      FBLiked(FBLiked),
      zombiesKilled(zombiesKilled),
      JasonWear(std::move(JasonWear)),
      JasonWeapons(std::move(JasonWeapons)),
      JasonBullets(std::move(JasonBullets)),
      EmilyWear(std::move(EmilyWear)),
      EmilyWeapons(std::move(EmilyWeapons)),
      EmilyBullets(std::move(EmilyBullets)),
      BillWear(std::move(BillWear)),
      BillWeapons(std::move(BillWeapons)),
      BillBullets(std::move(BillBullets)),
      currentWeapon(std::move(currentWeapon)),
      karma(std::move(karma)),
      cola(std::move(cola)),
      lightSourceNum(std::move(lightSourceNum)),
      haveMagnumSilencer(std::move(haveMagnumSilencer)),
      haveShotgunSilencer(std::move(haveShotgunSilencer)) {}

std::string SaveClass::ToXml() const {
    std::string out;
    // Only a starting capacity to save early regrowth; longer records still fit.
    out.reserve(1024);
    out += kDeclaration;
    out += kRootStart;
    for (const Field& f : kFields)
        std::visit([&](auto member) { Writer{out, f.name}(this->*member); }, f.member);
    out += "</SaveClass>";
    return out;
}

std::optional<SaveClass> SaveClass::FromXml(std::string_view xml, std::string* error) {
    ash::XmlDocument doc;
    // Whitespace-only text is kept when it is an element's only content, so a string item of spaces
    // reads back as written. The reader never expands DOCTYPE entities.
    ash::XmlDocument::Result parsed = doc.Load(xml, {.keepLoneWhitespace = true, .utf8 = true});
    if (!parsed) {
        Fail(error, "the record is not well-formed XML: " + parsed.description + " at offset " +
                        std::to_string(parsed.offset));
        return std::nullopt;
    }
    ash::XmlNode root = SoleRoot(doc, "the record", "SaveClass", error);
    if (!root) return std::nullopt;
    // Starts from the defaults, so an element the file lacks leaves its member at zero, false or
    // null rather than failing.
    SaveClass record;
    for (ash::XmlNode e : root.children()) {
        if (!e.IsElement()) continue;
        // Elements are found by name, so their order in the file does not matter here, and a name
        // that is not in the table is passed over.
        std::string_view name = e.name();
        for (const Field& f : kFields) {
            if (f.name != name) continue;
            bool ok = std::visit([&](auto member) { return Reader{e, error}(record.*member); }, f.member);
            if (!ok) return std::nullopt;
            break;
        }
    }
    return record;
}

}  // namespace game
