#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qor
{

class VDNObject;

// The context of one conversion or of one whole report, handed to each converter: the report's
// settings read from the report objects the host registered, the resource directory, heading
// numbers, the table of contents, style classes and item counters, and the viewport layout saved
// and restored around a conversion.
//
// The report objects are not owned; the host registers them under their keys (publishKey(),
// titlePageKey(), outputSettingsKey()) before a conversion asks for them. Paths are computed once
// and cached, failed directories included: a later call returns the cached directory without
// testing it again, and a change of the report objects after the first call is not seen.
//
// Decisions:
// - Paths are cleaned as texts (sys::DirectoryUtils::cleanDirPath); a report path without a
//   directory part lies in ".".
// - copyToResources compares the source and the target as files (the same file spelled two
//   ways is the same file), writes the target through a temporary file renamed into place, and
//   leaves the target alone when the source cannot be read (reported to nobody: the report goes
//   on without the resource). A failed write throws file::error and leaves the old target, and
//   so does an empty resource directory (format 1 without a "Temporary Directory"), which
//   would put the copy in "/".
// - The HTML table of contents escapes the anchor as an attribute value and the heading and the
//   caption as text, except for items set with setTOCItemHtml, whose heading and caption are
//   already HTML. The text table takes every text as it is. insertTOC reads the title page
//   only when the text holds the placeholder and the format writes a table.
// - restoreVPM writes back only the parameters saveVPMState saved; without a saved value it
//   changes nothing.
class VDNCORE_EXPORT DataConversionInfo
{
public:
    enum ConversionFormat : std::int32_t
    {
        FORMAT_NONE = 0,
        FORMAT_TEMPORARY = 1, // output to the temporary directory, HTML table of contents
        FORMAT_TEXT = 2,      // plain-text table of contents
        FORMAT_HTML = 3       // HTML table of contents
    };
    enum CounterItem : std::int32_t
    {
        COUNTER_0 = 0,
        COUNTER_1 = 1,
        COUNTER_2 = 2,
        COUNTER_3 = 3
    };

    struct TOCItem
    {
        int level = 0;
        std::string heading;
        std::string anchor;
        std::string caption;
        bool isHtml = false; // heading and caption are HTML already
    };

    DataConversionInfo();
    DataConversionInfo(ConversionFormat p_format, bool p_forReport);
    DataConversionInfo(const DataConversionInfo& p_other);
    DataConversionInfo& operator=(const DataConversionInfo& p_other);
    virtual ~DataConversionInfo();

    static const std::string& publishKey();        // "/REPORT/PUBLISH"
    static const std::string& titlePageKey();      // "/TITLE PAGE"
    static const std::string& outputSettingsKey(); // "OUTPUT SETTINGS"

    ConversionFormat getFormat() const { return m_format; }
    bool forReport() const { return m_forReport; }
    void setResults(const std::string& p_results) { m_results = p_results; }
    const std::string& results() const { return m_results; }
    void setSourceData(const std::string& p_text) { m_sourceDataText = p_text; }
    const std::string& sourceDataStr() const { return m_sourceDataText; }
    void setSourceData(const std::vector<std::string>& p_lines) { m_sourceDataList = p_lines; }
    const std::vector<std::string>& sourceDataVec() const { return m_sourceDataList; }
    void setNewObjectName(const std::string& p_name) { m_newObjectName = p_name; }
    const std::string& objectName() const { return m_newObjectName; }
    void setReferenceObject(VDNObject* p_object) { m_referenceObject = p_object; }
    VDNObject* referenceObject() const { return m_referenceObject; }
    void setHasFigure(bool p_hasFigure) { m_hasFigure = p_hasFigure; }
    bool hasFigure() const { return m_hasFigure; }
    static const std::string& getTOCPlaceholder(); // "TOC PLACEHOLDER TOC"

    // A key already registered keeps its first object. Not owned.
    void setReportObject(VDNObject* p_object, const std::string& p_key);
    void includeObject(const std::string& p_name) { m_includedObjects.insert(p_name); }
    bool isObjectIncluded(const std::string& p_name) const;

    // -1 for an item outside 0 to 3.
    int itemCounter(CounterItem p_item) const;
    int incrementItemCounter(CounterItem p_item);

    // (width, height) in pixels.
    std::pair<int, int> figureSize() const;
    std::pair<int, int> chartSize() const;
    bool fitView() const;
    std::string figureFileType() const;
    std::string chartFileType() const;
    bool exportHZV() const;

    std::string reportPath();
    std::string reportDirectory();
    std::string fullResourcePath();
    std::string relativeResourcePath();
    // Copies the file into the resource directory and returns its file name.
    std::string copyToResources(const std::string& p_file);

    void setTOCItem(int p_level, const std::string& p_heading, const std::string& p_anchor,
                    const std::string& p_caption);
    // The same for a heading and a caption that a converter made as HTML: never escaped.
    void setTOCItemHtml(int p_level, const std::string& p_heading, const std::string& p_anchor,
                        const std::string& p_caption);
    const std::vector<TOCItem>& tocItems() const { return m_toc; }
    // The text with every "TOC PLACEHOLDER TOC" replaced by the table of contents.
    std::string insertTOC(const std::string& p_text) const;
    // "1.", "1.1.", ...: the number of the next heading of the level.
    std::string getNextHeadingString(int p_level);

    void addStyle(const std::string& p_key, const std::string& p_className,
                  const std::string& p_styleText);
    std::string getStyleClass(const std::string& p_key) const;
    std::string getStyles() const;

    void saveVPMState();
    void restoreVPM();

private:
    VDNObject* getReportObject(const std::string& p_key) const;
    std::pair<int, int> imageSize(const std::string& p_sizeName, const std::string& p_widthName,
                                  const std::string& p_heightName, bool p_chart) const;
    std::string imageFileType(const std::string& p_paramName) const;
    struct TOCStyle;
    std::string tocTable(const TOCStyle& p_style) const;

    ConversionFormat m_format = FORMAT_NONE;
    bool m_forReport = false;
    std::string m_results;
    VDNObject* m_referenceObject = nullptr;
    std::string m_temporaryDirectory;
    std::string m_reportPath;
    std::string m_reportDirectory;
    std::string m_resourceDirectory;
    std::vector<std::string> m_sourceDataList;
    std::string m_sourceDataText;
    std::string m_newObjectName;
    std::map<std::string, std::string> m_savedViewportState;
    std::map<int, int> m_headingCounters;
    std::vector<int> m_itemCounters;
    bool m_hasFigure = false;
    std::map<std::string, VDNObject*> m_reportObjects;
    std::vector<TOCItem> m_toc;
    std::set<std::string> m_includedObjects;
    std::map<std::string, std::pair<std::string, std::string>> m_styles;
    std::map<std::string, std::string> m_stylesByClass; // the first style text of each class
};

} // namespace qor
