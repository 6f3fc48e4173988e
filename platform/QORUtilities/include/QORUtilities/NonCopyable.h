#pragma once

namespace qor
{

// Base of classes whose instances must not be copied (singletons, owners of other objects).
class NonCopyable
{
protected:
    NonCopyable() = default;
    ~NonCopyable() = default;

public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;
};

} // namespace qor
