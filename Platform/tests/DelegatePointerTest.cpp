// A delegate held weakly reads as null once its QObject is gone; other delegates stay as given.
#include "Platform/DelegatePointer.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Listener {
public:
    virtual ~Listener() = default;
    virtual void told() = 0;
};

class ObjectListener final : public QObject, public Listener {
public:
    void told() override { ++count; }
    int count = 0;
};

class PlainListener final : public Listener {
public:
    void told() override { ++count; }
    int count = 0;
};

TEST(DelegatePointer, AQObjectDelegateReadsAsNullOnceItIsDestroyed)
{
    auto listener = std::make_unique<ObjectListener>();
    platform::DelegatePointer<Listener> delegate = listener.get();
    ASSERT_EQ(delegate.get(), listener.get());
    delegate->told();
    EXPECT_EQ(listener->count, 1);

    listener.reset();
    EXPECT_EQ(delegate.get(), nullptr);
    Listener *asPointer = delegate;
    EXPECT_EQ(asPointer, nullptr);
}

TEST(DelegatePointer, OtherDelegatesAreHeldAsGivenAndCanBeCleared)
{
    PlainListener listener;
    platform::DelegatePointer<Listener> delegate;
    EXPECT_EQ(delegate.get(), nullptr);
    delegate = &listener;
    EXPECT_EQ(delegate.get(), &listener);
    delegate = nullptr;
    EXPECT_EQ(delegate.get(), nullptr);

    // A QObject delegate replaced by a plain one is no longer watched.
    auto object = std::make_unique<ObjectListener>();
    delegate = object.get();
    delegate = &listener;
    object.reset();
    EXPECT_EQ(delegate.get(), &listener);
}

} // namespace
