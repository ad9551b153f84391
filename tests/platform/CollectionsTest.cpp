/*
 * Pins down the array classes and CObject of the platform layer: growth, out-of-range access,
 * insertion, copying, ownership and run-time class information. CRecord reports its destruction
 * through a counter, which shows whether an array or a delete ended it. CSerialRecord carries the
 * serial macros, so it can be created from its run-time class.
 */
#include <gtest/gtest.h>

#include "platform/Collections.h"

namespace {

class CRecord : public CObject {
public:
    explicit CRecord(int* pDestroyed = nullptr) : m_pDestroyed(pDestroyed) {}
    ~CRecord() override
    {
        // The counter may be null, as in a default-constructed record.
        if (m_pDestroyed)
            ++*m_pDestroyed;
    }
    int* m_pDestroyed;
};

class CSerialRecord : public CObject {
public:
    DECLARE_SERIAL(CSerialRecord)
    int m_nValue = 7;
};
IMPLEMENT_SERIAL(CSerialRecord, CObject, 0)

} // namespace

TEST(CollectionsTest, Array_AddSetSizeAndBounds)
{
    CDWordArray a;
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetUpperBound(), -1);
    EXPECT_EQ(a.Add(10), 0);
    EXPECT_EQ(a.Add(20), 1);
    a.SetSize(4);
    EXPECT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[2], 0u); // new elements are zero
    // A negative size empties the array.
    a.SetSize(-3);
    EXPECT_EQ(a.GetCount(), 0);
    a.SetAtGrow(2, 5);
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a.GetAt(2), 5u);
    // A negative index is ignored, so the size stays 3.
    a.SetAtGrow(-1, 9);
    EXPECT_EQ(a.GetSize(), 3);
}

TEST(CollectionsTest, Array_OutOfRangeNeverCrashesOrWrites)
{
    CByteArray a;
    a.Add(1);
    a.Add(2);
    const CByteArray& ca = a;
    EXPECT_EQ(ca.GetAt(-1), 0);
    EXPECT_EQ(ca[5], 0);
    a.SetAt(2, 99);
    a.ElementAt(7) = 99; // lands in a scratch element
    a[-1] = 99;
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a[7], 0); // the scratch element does not keep what was written
    a.RemoveAt(5);
    a.RemoveAt(-1);
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[1], 2);
}

TEST(CollectionsTest, Array_InsertRemoveAppendCopy)
{
    CUIntArray a;
    a.Add(1);
    a.Add(4);
    // Two copies of 2 go in at index 1, giving 1, 2, 2, 4.
    a.InsertAt(1, 2, 2);
    EXPECT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[1], 2u);
    EXPECT_EQ(a[3], 4u);
    a.InsertAt(6, 8); // past the end: grows first
    EXPECT_EQ(a.GetSize(), 7);
    EXPECT_EQ(a[5], 0u);
    EXPECT_EQ(a[6], 8u);
    a.RemoveAt(4, 99); // count clamped to the end
    EXPECT_EQ(a.GetSize(), 4);

    CUIntArray b;
    b.Add(9);
    // Append returns the index of the first added element, here the old size.
    EXPECT_EQ(b.Append(a), 1);
    EXPECT_EQ(b.GetSize(), 5);
    EXPECT_EQ(b.Append(b), 5); // appending to itself doubles it
    EXPECT_EQ(b.GetSize(), 10);
    EXPECT_EQ(b[9], 4u);
    a.Copy(b);
    EXPECT_EQ(a.GetSize(), 10);
    a.InsertAt(0, &b);
    EXPECT_EQ(a.GetSize(), 20);
    EXPECT_EQ(a.GetData()[0], 9u);
    a.RemoveAll();
    // FreeExtra on the emptied array gives up the buffer, so GetData is null afterwards.
    a.FreeExtra();
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(CollectionsTest, StringArray_AddLiteralsAndCopy)
{
    CStringArray a;
    EXPECT_EQ(a.Add(L"one"), 0);
    EXPECT_EQ(a.Add(CString(L"two")), 1);
    // The argument refers into the array, so Add must still read it correctly if growing moves the
    // storage.
    a.Add(a[0]); // adding its own element
    EXPECT_EQ(a[2], L"one");
    CStringArray b;
    b.Copy(a);
    b[0] = L"changed";
    EXPECT_EQ(a[0], L"one");
    EXPECT_TRUE(a.GetAt(9).IsEmpty());
}

TEST(CollectionsTest, TypedPtrArray_KeepsTypeAndNeverOwns)
{
    int destroyed = 0;
    CTypedPtrArray<CObArray, CRecord*> a;
    CRecord r1(&destroyed), r2(&destroyed);
    EXPECT_EQ(a.Add(&r1), 0);
    a.InsertAt(0, &r2);
    CRecord* first = a[0];
    EXPECT_EQ(first, &r2);
    EXPECT_EQ(a.GetAt(1)->m_pDestroyed, &destroyed);
    EXPECT_EQ(a.GetAt(5), nullptr);
    // Just the pointers go; r1 and r2 live on the stack, so an array that deleted them would
    // corrupt the test.
    a.RemoveAll();
    EXPECT_EQ(destroyed, 0);

    CTypedPtrArray<CPtrArray, int*> p;
    int v = 3;
    // Index 1 on an empty array also creates element 0, filled with null.
    p.SetAtGrow(1, &v);
    EXPECT_EQ(p[0], nullptr);
    EXPECT_EQ(*p[1], 3);
}

TEST(CollectionsTest, CObject_VirtualDestructorAndRuntimeClass)
{
    int destroyed = 0;
    CObject* p = new CRecord(&destroyed);
    // Deletes through the base pointer, so the counter is sure to move only with a virtual
    // destructor.
    delete p;
    EXPECT_EQ(destroyed, 1);

    CObject* made = RUNTIME_CLASS(CSerialRecord)->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CSerialRecord)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_TRUE(made->IsSerializable());
    EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, "CSerialRecord");
    EXPECT_EQ(static_cast<CSerialRecord*>(made)->m_nValue, 7);
    delete made;
    EXPECT_FALSE(CRecord().IsSerializable());
}
