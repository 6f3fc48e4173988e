#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{

class CopiedVDNModifer;
class TreeAndLeafReadModel;
class VDNPath;

// Writes the VDN text that recreates an object with its whole subtree under another path (the
// copy text), read through a tree-and-leaf model; it changes nothing itself. The text opens
// every component of the target path, then holds the source's parameters ("name = value", the
// values written as the state text writes them, so that "#" and a final "\" survive) and its
// children's blocks, then closes the target path.
//
// The words are the action word ("copy" or "rename") and "from=PATH" and "to=PATH|NAME"
// arguments; a bare target name is a new name beside the source.
//
// Decisions:
// - A child's header is "TYPE:" alone only when its path component is a singleton's; a child
//   named like its type but of a named type keeps its name ("TYPE: TYPE"), as "TYPE:" alone
//   would create another object.
// - A source or target path that holds "," or "#" is refused (naming the path): the rename text
//   names the source on an action line, which splits at every "," and ends at a "#", so it would
//   delete other objects than the one renamed; the same paths are refused for copy, which the
//   same action line syntax cannot name either.
//
// The modifier is optional and not owned; copies share it.
class VDNCORE_EXPORT VDNCopyImpl
{
public:
    explicit VDNCopyImpl(CopiedVDNModifer* p_modifier = nullptr);
    VDNCopyImpl(const VDNCopyImpl&) = default;
    VDNCopyImpl& operator=(const VDNCopyImpl&) = default;
    virtual ~VDNCopyImpl();

    // The copy text, or "" when source and target are the same path.
    std::string obtainCopyVDN(const TreeAndLeafReadModel* p_model,
                              const std::vector<std::string>& p_words) const;
    // ">delete, SOURCE" and a line feed before the copy text; "" when the copy text is empty.
    std::string obtainRenameVDN(const TreeAndLeafReadModel* p_model,
                                const std::vector<std::string>& p_words) const;

private:
    static void parseParams(const std::vector<std::string>& p_words, std::string& p_from,
                            std::string& p_to);
    static void normalisePaths(std::string& p_from, std::string& p_to);
    // The copy text and the source path the words name.
    std::string copyText(const TreeAndLeafReadModel* p_model,
                         const std::vector<std::string>& p_words, std::string& p_from) const;

    CopiedVDNModifer* m_modifier;
};

} // namespace qor
