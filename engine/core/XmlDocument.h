#pragma once

// A parsed XML document to read (pugixml serves it; it never expands DOCTYPE entities). Nodes and
// attributes are handles into their document, valid while it lives.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace ash {

// The handles in order, from the first to the end of their list.
template <class H>
class XmlRange {
public:
    class Iterator {
    public:
        explicit Iterator(H h) : h_(h) {}
        H operator*() const { return h_; }
        Iterator& operator++() {
            h_ = h_.next();
            return *this;
        }
        bool operator!=(const Iterator& o) const { return !(h_ == o.h_); }

    private:
        H h_;
    };
    explicit XmlRange(H first) : first_(first) {}
    Iterator begin() const { return Iterator(first_); }
    Iterator end() const { return Iterator(H()); }

private:
    H first_;
};

class XmlAttribute {
public:
    XmlAttribute() = default;
    explicit operator bool() const { return a_ != nullptr; }
    std::string_view name() const;
    std::string_view value() const;
    XmlAttribute next() const;
    bool operator==(const XmlAttribute&) const = default;

private:
    friend class XmlNode;
    explicit XmlAttribute(void* a) : a_(a) {}
    void* a_ = nullptr;
};

class XmlNode {
public:
    enum class Kind { None, Document, Element, Text, CData, Other };

    XmlNode() = default;
    explicit operator bool() const { return n_ != nullptr; }
    Kind kind() const;
    bool IsElement() const { return kind() == Kind::Element; }
    // Character data: plain text or a CDATA section.
    bool IsText() const { return kind() == Kind::Text || kind() == Kind::CData; }
    std::string_view name() const;
    std::string_view value() const;
    XmlNode parent() const;
    XmlNode firstChild() const;
    XmlNode nextSibling() const;
    XmlNode next() const { return nextSibling(); }
    // The attribute named `name`; an empty handle when there is none.
    XmlAttribute attribute(std::string_view name) const;
    XmlAttribute firstAttribute() const;

    // for (XmlNode c : node.children()), for (XmlAttribute a : node.attributes())
    XmlRange<XmlNode> children() const;
    XmlRange<XmlAttribute> attributes() const;

    bool operator==(const XmlNode&) const = default;


private:
    friend class XmlDocument;
    explicit XmlNode(void* n) : n_(n) {}
    void* n_ = nullptr;
};

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    struct Options {
        // Keeps a text of white space only when it is an element's sole content (a string of spaces
        // reads back as written); otherwise such text is dropped.
        bool keepLoneWhitespace = false;
        // Reads the text as UTF-8 whatever its declaration says; otherwise the encoding is found
        // from a byte order mark or the declaration.
        bool utf8 = false;
    };
    struct Result {
        bool ok = false;
        std::string description;   // why the text is not well-formed XML
        std::ptrdiff_t offset = 0; // where, in bytes from the start
        explicit operator bool() const { return ok; }
    };
    // Parses `text` (copied), replacing what the document held.
    Result Load(std::string_view text, Options options);
    Result Load(std::string_view text) { return Load(text, Options{}); }

    // The document node, whose children are the top-level nodes.
    XmlNode root() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ash
