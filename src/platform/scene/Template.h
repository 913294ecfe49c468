#pragma once
// A scene-object template: the parsed object description of one template file, placed by
// scenes and created at run time (pictures, pills, inventory slots).

#include "platform/scene/Assets.h"
#include "platform/scene/Document.h"

#include <memory>
#include <string>

namespace gloam {

class Template : public Asset {
public:
    Template(std::string name, std::string file, std::unique_ptr<DocNode> object)
        : Asset(std::move(name)), m_file(std::move(file)), m_object(std::move(object)) {}
    static const char* assetKind() { return "template"; }
    const char* kind() const override { return assetKind(); }
    const std::string& file() const { return m_file; }
    const DocNode& object() const { return *m_object; }

private:
    std::string m_file;
    std::unique_ptr<DocNode> m_object;
};

}  // namespace gloam
