#pragma once

// The report objects a host registers with a DataConversionInfo, as plain objects outside the
// database: the publish object, the title page and the output settings, every parameter the
// report data reads, set through setValueWithoutPending.

#include "TestTypes.h"

#include "QORVDNCore/DataConversionInfo.h"
#include "QORVDNCore/VDNObject.h"

#include <memory>
#include <string>

namespace qor
{
namespace test
{

struct ReportObjects
{
    ReportObjects()
        : publish(new TestDataObject("PUBLISH", {{"Report Path", "report.html"},
                                                 {"Save Images In Separate Folder", "false"},
                                                 {"Generate HZV", "false"}})),
          titlePage(new TestDataObject("TITLE PAGE", {{"Show Captions in TOC", "false"}})),
          output(new TestDataObject("OUTPUT SETTINGS", {{"Figure Size", "512 x 384"},
                                                        {"Custom Figure Size Width", ""},
                                                        {"Custom Figure Size Height", ""},
                                                        {"Chart Size", "512 x 384"},
                                                        {"Custom Chart Size Width", ""},
                                                        {"Custom Chart Size Height", ""},
                                                        {"Figure Image Type", "jpg"},
                                                        {"Chart Image Type", "bmp"},
                                                        {"Fit Views", "true"}}))
    {
    }

    // A new info with all three registered.
    DataConversionInfo info(DataConversionInfo::ConversionFormat p_format) const
    {
        DataConversionInfo made(p_format, true);
        made.setReportObject(publish.get(), DataConversionInfo::publishKey());
        made.setReportObject(titlePage.get(), DataConversionInfo::titlePageKey());
        made.setReportObject(output.get(), DataConversionInfo::outputSettingsKey());
        return made;
    }

    static void set(VDNObject& p_object, const std::string& p_name, const std::string& p_value)
    {
        p_object.setValueWithoutPending(p_name, p_value);
    }

    std::unique_ptr<VDNObject> publish;
    std::unique_ptr<VDNObject> titlePage;
    std::unique_ptr<VDNObject> output;
};

} // namespace test
} // namespace qor
