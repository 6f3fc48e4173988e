#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <memory>

namespace qor
{

class DataConversionInfo;
class StateConverterIF;

// A mix-in for the host's object classes that also derive from VDNObject: the object hands its
// conversion to the converter the host installed. The converter belongs to the object alone, so
// the object is not copied.
class VDNCORE_EXPORT ConvertibleObject
{
public:
    ConvertibleObject();
    ConvertibleObject(const ConvertibleObject&) = delete;
    ConvertibleObject& operator=(const ConvertibleObject&) = delete;
    virtual ~ConvertibleObject();

    // Takes ownership; the previous converter, if any, is destroyed.
    void registerConverter(StateConverterIF* p_converter);
    bool isConvertible() const { return m_converter != nullptr; }
    // With a converter: the info's reference object becomes this object (null when this object
    // is no VDNObject) and the converter runs. Without one the info's results become "".
    void convert(DataConversionInfo& p_info);

private:
    std::unique_ptr<StateConverterIF> m_converter;
};

} // namespace qor
