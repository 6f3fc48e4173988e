#pragma once

// Helpers shared by the parser suite: records as readable text, a snapshot of a parser's data,
// and the inverse of a change list as the database's change processor writes it.

#include "ChangeListInverter.h"

#include "QORVDNAPI/VDNAPI.h"
#include "QORVDNAPI/VDNChangeList.h"
#include "QORVDNAPI/VDNChangeProcessor.h"

#include <string>
#include <vector>

namespace qor
{
namespace parsertest
{

// Every record as one line: "createObject /A", "createParam /A p=v",
// "changeParam /A p=new (was old)", "deleteParam /A p=v", "deleteObject /A".
class RecordText : public VDNChangeProcessor
{
public:
    std::vector<std::string> lines;

    void newObject(const std::string& p_path) override
    {
        lines.push_back("createObject " + p_path);
    }
    void deletedObject(const std::string& p_path) override
    {
        lines.push_back("deleteObject " + p_path);
    }
    void newParam(const std::string& p_path, const std::string& p_name,
                  const std::string& p_value) override
    {
        lines.push_back("createParam " + p_path + " " + p_name + "=" + p_value);
    }
    void modifiedParam(const std::string& p_path, const std::string& p_name,
                       const std::string& p_new, const std::string& p_old) override
    {
        lines.push_back("changeParam " + p_path + " " + p_name + "=" + p_new + " (was " + p_old +
                        ")");
    }
    void deletedParam(const std::string& p_path, const std::string& p_name,
                      const std::string& p_value) override
    {
        lines.push_back("deleteParam " + p_path + " " + p_name + "=" + p_value);
    }
};

inline std::vector<std::string> recordsOf(const VDNChangeList& p_list, int p_direction = 0)
{
    RecordText text;
    p_list.process(p_direction, text);
    return text.lines;
}

using test::Inverter;

inline std::string snapshot(const VDNAPI& p_api)
{
    std::string text;
    for (const std::string& line : p_api.getExpandedVDN())
        text += line + "\n";
    return text;
}

std::vector<std::string> lines(const std::string& p_text);

} // namespace parsertest
} // namespace qor
