/*
 * Carries out the action items of the interpreter, one apply overload for each item type.
 * Application items go to the application interface, output goes to a stream or file, and the
 * remaining items act on the object database, an object's parameter or the facade. Item contents
 * that depend on data are evaluated against the context given at construction, at the moment the
 * item is applied. A state update feeds its text back into processVDN, so applying one item can
 * start the processing of another text.
 */
#include "QORVDNCore/CoreActionInvocationStrategy.h"

#include "QORVDNCore/ActionInvocationInterface.h"
#include "QORVDNCore/ApplicationActionItem.h"
#include "QORVDNCore/NewDataObjectActionItem.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/OutputStreamActionItem.h"
#include "QORVDNCore/StateUpdateActionItem.h"
#include "QORVDNCore/StatusNotificationActionItem.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNObject.h"
#include "QORVDNCore/WriteDataObjectActionItem.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORSystem/FileSystem.h"

#include <iostream>
#include <memory>

namespace qor
{
namespace
{
// A failure is reported rather than lost: the host asked for the text to be kept. The file is
// closed at once, as the item promises; a write the device refuses shows at the flush or close.
void appendToFile(const std::string& p_fileName, const std::string& p_text)
{
    try {
        std::unique_ptr<sys::WriteFile> file =
            sys::FileSystem::instance().openWrite(p_fileName, sys::WriteMode::append);
        file->write(p_text);
        file->flush();
        file->close();
    } catch (const file::error& error) {
        // Rethrown as the same type, with the file name as %1 and the original cause as %2.
        // Exceptions of other types pass through unchanged.
        throw file::error("CoreActionInvocationStrategy", "apply",
                          UserMsg("Unable to write the output to the file '%1'.\n%2")
                              .addArg(p_fileName)
                              .addArg(error.getMessage())
                              .str(),
                          errtype::error);
    }
}
} // namespace

CoreActionInvocationStrategy::CoreActionInvocationStrategy(
    VDNCoreAPI& p_facade, ObjectDB& p_database, ObjectFactory& p_factory,
    const IGenericDataProviderContext& p_context, ActionInvocationInterface& p_application)
    : m_facade(p_facade), m_database(p_database), m_factory(p_factory), m_context(p_context),
      m_application(p_application)
{
}

CoreActionInvocationStrategy::~CoreActionInvocationStrategy() = default;

void CoreActionInvocationStrategy::apply(const ApplicationActionItem& p_item)
{
    m_application.invoke(p_item);
}

void CoreActionInvocationStrategy::apply(const OutputStreamActionItem& p_item)
{
    if (!p_item.hasData())
        return;
    switch (p_item.outputStream()) {
    case GLOBAL_OSTREAM_STDOUT:
        std::cout << p_item.data(m_context);
        break;
    case GLOBAL_OSTREAM_STDERR:
        std::cerr << p_item.data(m_context);
        break;
    case GLOBAL_OSTREAM_FILE:
        // With an empty name nothing is opened and the item's data is not evaluated.
        if (!p_item.outputFileStreamName().empty())
            appendToFile(p_item.outputFileStreamName(), p_item.data(m_context));
        break;
    default:
        break;
    }
}

void CoreActionInvocationStrategy::apply(const StateUpdateActionItem& p_item)
{
    // The text is held in a local of its own, so it outlives the whole nested processVDN call. An
    // empty result starts no nested processing.
    const std::string text = p_item.stateUpdate(m_context);
    if (!text.empty())
        m_facade.processVDN(text, 0);
}

void CoreActionInvocationStrategy::apply(const NewDataObjectActionItem& p_item)
{
    std::unique_ptr<VDNObject> object(
        m_factory.createObject(p_item.parentPath(), p_item.objectType(), p_item.objectName()));
    if (!object)
        return;
    // Ownership is given up only after addObject returns: if it throws, the unique_ptr still
    // deletes the object. Releasing first would leak it.
    m_database.addObject(object.get());
    object.release(); // the database owns it now
}

void CoreActionInvocationStrategy::apply(const WriteDataObjectActionItem& p_item)
{
    // The path is looked up when the item is applied, not when it was made. If no object is found
    // there, the write is dropped without an error.
    VDNObject* object = m_facade.getObjectByPath(p_item.objectPath().getFullPath());
    if (object != nullptr)
        object->setValue(p_item.parameterName(), p_item.parameterValue());
}

void CoreActionInvocationStrategy::apply(const StatusNotificationActionItem& p_item)
{
    m_facade.notify(p_item.type());
}
} // namespace qor
