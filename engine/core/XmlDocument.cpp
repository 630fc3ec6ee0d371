/*
 * Serves the XmlNode and XmlAttribute handles from pugixml. A handle holds just pugixml's internal
 * pointer; a call wraps it in a pugixml object, asks the question and unwraps the answer into a
 * new handle. The tree belongs to the document inside Impl, so loading again invalidates the
 * handles and string views taken from the earlier content.
 */
#include "engine/core/XmlDocument.h"

#include <pugixml.hpp>

namespace ash {

namespace {

// A null pointer makes pugixml's null node, whose name and value are empty and whose relatives are
// null, so walking off the tree is harmless.
pugi::xml_node N(void* n) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(n)); }
pugi::xml_attribute A(void* a) { return pugi::xml_attribute(static_cast<pugi::xml_attribute_struct*>(a)); }

}  // namespace

std::string_view XmlAttribute::name() const { return a_ ? A(a_).name() : ""; }
std::string_view XmlAttribute::value() const { return a_ ? A(a_).value() : ""; }
XmlAttribute XmlAttribute::next() const { return XmlAttribute(a_ ? A(a_).next_attribute().internal_object() : nullptr); }

XmlNode::Kind XmlNode::kind() const {
    switch (N(n_).type()) {
        case pugi::node_null: return Kind::None;
        case pugi::node_document: return Kind::Document;
        case pugi::node_element: return Kind::Element;
        case pugi::node_pcdata: return Kind::Text;
        case pugi::node_cdata: return Kind::CData;
        default: return Kind::Other;
    }
}

std::string_view XmlNode::name() const { return N(n_).name(); }
std::string_view XmlNode::value() const { return N(n_).value(); }
XmlNode XmlNode::parent() const { return XmlNode(N(n_).parent().internal_object()); }
XmlNode XmlNode::firstChild() const { return XmlNode(N(n_).first_child().internal_object()); }
XmlNode XmlNode::nextSibling() const { return XmlNode(N(n_).next_sibling().internal_object()); }

XmlAttribute XmlNode::attribute(std::string_view name) const {
    // pugixml looks names up as C strings; a name with a NUL in it matches nothing.
    if (name.find('\0') != std::string_view::npos) return XmlAttribute();
    // A string_view need not end in NUL, so it is copied into a string for c_str().
    return XmlAttribute(N(n_).attribute(std::string(name).c_str()).internal_object());
}

XmlAttribute XmlNode::firstAttribute() const { return XmlAttribute(N(n_).first_attribute().internal_object()); }

XmlRange<XmlNode> XmlNode::children() const { return XmlRange<XmlNode>(firstChild()); }
XmlRange<XmlAttribute> XmlNode::attributes() const { return XmlRange<XmlAttribute>(firstAttribute()); }

struct XmlDocument::Impl {
    pugi::xml_document doc;
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr must be able to delete it.
XmlDocument::~XmlDocument() = default;

XmlDocument::Result XmlDocument::Load(std::string_view text, Options options) {
    // parse_default leaves out comments, processing instructions and the declaration, so they do
    // not show up as nodes.
    unsigned flags = pugi::parse_default;
    if (options.keepLoneWhitespace) flags |= pugi::parse_ws_pcdata_single;
    pugi::xml_parse_result parsed = impl_->doc.load_buffer(text.data(), text.size(), flags,
                                                           options.utf8 ? pugi::encoding_utf8 : pugi::encoding_auto);
    Result r;
    // After an error the document can still hold the nodes parsed before it, so callers check ok
    // before reading.
    r.ok = static_cast<bool>(parsed);
    if (!r.ok) {
        r.description = parsed.description();
        r.offset = parsed.offset;
    }
    return r;
}

XmlNode XmlDocument::root() const { return XmlNode(impl_->doc.internal_object()); }

}  // namespace ash
