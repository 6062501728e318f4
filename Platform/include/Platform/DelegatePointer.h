#pragma once

#include <QObject>
#include <QPointer>

namespace platform {

// A delegate held weakly. When the object behind the interface is a QObject, the pointer reads as
// null once that object is destroyed, so nobody has to clear it by hand; any other delegate (a test
// double, say) is held as a plain pointer and must outlive the sender or be cleared first.
// Same thread as the sender and the delegate.
template <typename Interface> class DelegatePointer {
public:
    DelegatePointer() = default;
    DelegatePointer(Interface *delegate) { *this = delegate; }

    DelegatePointer &operator=(Interface *delegate)
    {
        m_delegate = delegate;
        m_object = dynamic_cast<QObject *>(delegate);
        m_guarded = !m_object.isNull();
        return *this;
    }

    Interface *get() const { return m_guarded && m_object.isNull() ? nullptr : m_delegate; }
    operator Interface *() const { return get(); }
    Interface *operator->() const { return get(); }

private:
    Interface *m_delegate = nullptr;
    QPointer<QObject> m_object;
    bool m_guarded = false;
};

} // namespace platform
