#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace qor
{

// The count handle that travels beside a shared object: it holds the number of refcnt_ptr
// sharing the object and deletes the object, as the type it was created with, when the last
// reference goes. Single-threaded by design (the library starts no threads).
class rcount_base
{
public:
    rcount_base() = default;
    rcount_base(const rcount_base&) = delete;
    rcount_base& operator=(const rcount_base&) = delete;
    virtual ~rcount_base() = default;

    void addRef() noexcept { ++m_count; }
    // Drops one reference; the last one deletes the object and this handle.
    void release() noexcept
    {
        if (--m_count == 0) {
            destroyObject();
            delete this;
        }
    }
    long count() const noexcept { return m_count; }

protected:
    virtual void destroyObject() noexcept = 0;

private:
    long m_count = 1;
};

namespace detail
{
template <class Y> class rcount_for final : public rcount_base
{
public:
    explicit rcount_for(Y* p_object) : m_object(p_object) {}

private:
    void destroyObject() noexcept override { delete m_object; }
    Y* m_object;
};
} // namespace detail

// Shared ownership of one object through a count handle (rcount_base). Works with const T and
// converts from refcnt_ptr<Derived> to refcnt_ptr<Base>; the object is deleted as the type it
// was given with, so a base without a virtual destructor is still deleted correctly.
template <class T> class refcnt_ptr
{
public:
    using element_type = T;

    refcnt_ptr() noexcept = default;
    refcnt_ptr(std::nullptr_t) noexcept {}
    // Takes ownership of p_object (null gives an empty pointer).
    template <class Y, class = std::enable_if_t<std::is_convertible<Y*, T*>::value>>
    explicit refcnt_ptr(Y* p_object)
    {
        if (p_object) {
            // The handle is made before the pointer is stored, so a failed allocation of the
            // handle still deletes the object.
            try {
                m_count = new detail::rcount_for<Y>(p_object);
            } catch (...) {
                delete p_object;
                throw;
            }
            m_object = p_object;
        }
    }

    refcnt_ptr(const refcnt_ptr& p_other) noexcept
        : m_object(p_other.m_object), m_count(p_other.m_count)
    {
        retain();
    }
    refcnt_ptr(refcnt_ptr&& p_other) noexcept : m_object(p_other.m_object), m_count(p_other.m_count)
    {
        p_other.m_object = nullptr;
        p_other.m_count = nullptr;
    }
    template <class Y, class = std::enable_if_t<std::is_convertible<Y*, T*>::value>>
    refcnt_ptr(const refcnt_ptr<Y>& p_other) noexcept
        : m_object(p_other.m_object), m_count(p_other.m_count)
    {
        retain();
    }
    template <class Y, class = std::enable_if_t<std::is_convertible<Y*, T*>::value>>
    refcnt_ptr(refcnt_ptr<Y>&& p_other) noexcept
        : m_object(p_other.m_object), m_count(p_other.m_count)
    {
        p_other.m_object = nullptr;
        p_other.m_count = nullptr;
    }
    // Shares p_other's handle but points at p_object (used by the casts below).
    template <class Y>
    refcnt_ptr(const refcnt_ptr<Y>& p_other, T* p_object) noexcept
        : m_object(p_object), m_count(p_object ? p_other.m_count : nullptr)
    {
        retain();
    }

    ~refcnt_ptr() { dropReference(); }

    refcnt_ptr& operator=(refcnt_ptr p_other) noexcept
    {
        swap(p_other);
        return *this;
    }

    void reset() noexcept { refcnt_ptr().swap(*this); }
    template <class Y> void reset(Y* p_object) { refcnt_ptr(p_object).swap(*this); }
    void swap(refcnt_ptr& p_other) noexcept
    {
        std::swap(m_object, p_other.m_object);
        std::swap(m_count, p_other.m_count);
    }

    T* get() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    T* operator->() const noexcept { return m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }
    // Number of refcnt_ptr sharing the object; 0 when empty.
    long use_count() const noexcept { return m_count ? m_count->count() : 0; }

private:
    template <class Y> friend class refcnt_ptr;

    void retain() noexcept
    {
        if (m_count)
            m_count->addRef();
    }
    void dropReference() noexcept
    {
        if (m_count)
            m_count->release();
        m_object = nullptr;
        m_count = nullptr;
    }

    T* m_object = nullptr;
    rcount_base* m_count = nullptr;
};

template <class T, class U>
bool operator==(const refcnt_ptr<T>& p_a, const refcnt_ptr<U>& p_b) noexcept
{
    return p_a.get() == p_b.get();
}
template <class T, class U>
bool operator!=(const refcnt_ptr<T>& p_a, const refcnt_ptr<U>& p_b) noexcept
{
    return p_a.get() != p_b.get();
}
template <class T, class U>
bool operator<(const refcnt_ptr<T>& p_a, const refcnt_ptr<U>& p_b) noexcept
{
    return std::less<const void*>()(p_a.get(), p_b.get());
}
template <class T> bool operator==(const refcnt_ptr<T>& p_a, std::nullptr_t) noexcept
{
    return !p_a;
}
template <class T> bool operator==(std::nullptr_t, const refcnt_ptr<T>& p_a) noexcept
{
    return !p_a;
}
template <class T> bool operator!=(const refcnt_ptr<T>& p_a, std::nullptr_t) noexcept
{
    return static_cast<bool>(p_a);
}
template <class T> bool operator!=(std::nullptr_t, const refcnt_ptr<T>& p_a) noexcept
{
    return static_cast<bool>(p_a);
}

// Makes a new T owned by a refcnt_ptr.
template <class T, class... Args> refcnt_ptr<T> make_refcnt(Args&&... p_args)
{
    return refcnt_ptr<T>(new T(std::forward<Args>(p_args)...));
}

// Shared casts: the result shares the count of the source (empty when the cast fails).
template <class T, class U>
refcnt_ptr<T> refcnt_dynamic_cast(const refcnt_ptr<U>& p_source) noexcept
{
    return refcnt_ptr<T>(p_source, dynamic_cast<T*>(p_source.get()));
}
template <class T, class U> refcnt_ptr<T> refcnt_static_cast(const refcnt_ptr<U>& p_source) noexcept
{
    return refcnt_ptr<T>(p_source, static_cast<T*>(p_source.get()));
}
template <class T, class U> refcnt_ptr<T> refcnt_const_cast(const refcnt_ptr<U>& p_source) noexcept
{
    return refcnt_ptr<T>(p_source, const_cast<T*>(p_source.get()));
}

} // namespace qor
