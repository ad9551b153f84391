#pragma once
// CObject and the framework's array classes: CArray<TYPE, ARG_TYPE>, CStringArray, CByteArray, CWordArray,
// CDWordArray, CUIntArray, CPtrArray, CObArray and CTypedPtrArray<BASE, TYPE>.
//
// Indexes are INT_PTR, as in the framework. An index outside 0..GetSize()-1 never crashes: GetAt and operator[] read a
// default element (0, NULL, empty), ElementAt and a non-const operator[] hand out a scratch element whose writes are
// lost, SetAt and RemoveAt do nothing, and InsertAt past the end grows the array first (as the framework does). A
// negative size counts as 0. The arrays are not thread-safe: one thread at a time, or a lock of the owner.

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/String.h"
#include "platform/WinTypes.h"

class CArchive;
class CObject;

// The framework's run-time class record: a class name, a schema number and an optional creation function, for the
// classes that declare DECLARE_DYNAMIC / DECLARE_DYNCREATE / DECLARE_SERIAL (in the class) and the matching
// IMPLEMENT_ macro (in one source file). The base class named in IMPLEMENT_ must have a run-time class of its own
// (CObject has one). Archive reading and writing is not part of this header: Serialize takes a CArchive declared only.
struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema; ///< 0xFFFF when the class is not serialisable
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class (owned by the caller), NULL when the class has no creation function.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const
    {
        for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
            if (c == pBaseClass)
                return TRUE;
        return FALSE;
    }
};

// The framework's root class. Records derive from it for its virtual destructor; copying is left to the derived class
// (records define their own assignment).
class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    // The inherited serialisation does nothing.
    virtual void Serialize(CArchive& ar) { (void)ar; }
    virtual void AssertValid() const {}
    BOOL IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }
    BOOL IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

inline const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                                                    \
public:                                                                                                                \
    static const CRuntimeClass class##class_name;                                                                      \
    const CRuntimeClass* GetRuntimeClass() const                                                                       \
    {                                                                                                                  \
        return &class##class_name;                                                                                     \
    }

#define DECLARE_DYNCREATE(class_name)                                                                                  \
    DECLARE_DYNAMIC(class_name)                                                                                        \
    static CObject* CreateObject()                                                                                     \
    {                                                                                                                  \
        return new class_name;                                                                                         \
    }

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, wSchema, pfnNew)                                          \
    const CRuntimeClass class_name::class##class_name = {#class_name, sizeof(class_name), wSchema, pfnNew,             \
                                                         RUNTIME_CLASS(base_class_name)};

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                                 \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, 0xFFFF, nullptr)
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                               \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, 0xFFFF, class_name::CreateObject)
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                                         \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, wSchema, class_name::CreateObject)

namespace platform {
// The element handed out for an index outside the array: reset to a default value on every use.
template <typename T> T& ScratchElement()
{
    static thread_local T scratch{};
    scratch = T{};
    return scratch;
}
} // namespace platform

// A growable array of TYPE; ARG_TYPE is how elements are passed in (const TYPE& or TYPE).
template <class TYPE, class ARG_TYPE = const TYPE&> class CArray : public CObject {
public:
    CArray() = default;
    CArray(const CArray& other) : CObject(), m_data(other.m_data) {}
    CArray(CArray&& other) noexcept : CObject(), m_data(std::move(other.m_data)) {}
    CArray& operator=(const CArray& other)
    {
        m_data = other.m_data;
        return *this;
    }
    CArray& operator=(CArray&& other) noexcept
    {
        m_data = std::move(other.m_data);
        return *this;
    }

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // New elements are default-constructed (0 for numbers). nGrowBy is accepted and ignored: growth is amortised.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        (void)nGrowBy;
        m_data.resize(nNewSize > 0 ? static_cast<size_t>(nNewSize) : 0);
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { m_data.clear(); }

    const TYPE& GetAt(INT_PTR nIndex) const { return Valid(nIndex) ? m_data[Index(nIndex)] : DefaultElement(); }
    TYPE& GetAt(INT_PTR nIndex) { return ElementAt(nIndex); }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement)
    {
        if (Valid(nIndex))
            m_data[Index(nIndex)] = newElement;
    }
    TYPE& ElementAt(INT_PTR nIndex) { return Valid(nIndex) ? m_data[Index(nIndex)] : platform::ScratchElement<TYPE>(); }
    const TYPE& ElementAt(INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }

    // The elements in one block, valid until the array changes size; NULL when empty.
    const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }

    // Sets the element, growing the array first when nIndex is past the end. A negative index does nothing.
    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        if (nIndex < 0)
            return;
        if (Index(nIndex) >= m_data.size()) {
            TYPE copy(newElement); // newElement may be an element of this array
            m_data.resize(Index(nIndex) + 1);
            m_data[Index(nIndex)] = std::move(copy);
        } else {
            m_data[Index(nIndex)] = newElement;
        }
    }
    // Returns the index of the new element.
    INT_PTR Add(ARG_TYPE newElement)
    {
        TYPE copy(newElement);
        m_data.push_back(std::move(copy));
        return GetSize() - 1;
    }
    // Appends a copy of src; returns the index of the first appended element.
    INT_PTR Append(const CArray& src)
    {
        INT_PTR first = GetSize();
        if (&src == this) {
            std::vector<TYPE> copy(m_data);
            m_data.insert(m_data.end(), copy.begin(), copy.end());
        } else {
            m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
        }
        return first;
    }
    void Copy(const CArray& src)
    {
        if (&src != this)
            m_data = src.m_data;
    }

    // Inserts nCount copies at nIndex; past the end, the array grows to nIndex first. A negative index or count does
    // nothing.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount <= 0)
            return;
        TYPE copy(newElement);
        if (Index(nIndex) > m_data.size())
            m_data.resize(Index(nIndex));
        m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), copy);
    }
    void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray)
    {
        if (!pNewArray || nStartIndex < 0 || pNewArray->IsEmpty())
            return;
        std::vector<TYPE> copy(pNewArray->m_data);
        if (Index(nStartIndex) > m_data.size())
            m_data.resize(Index(nStartIndex));
        m_data.insert(m_data.begin() + nStartIndex, copy.begin(), copy.end());
    }
    // Removes up to nCount elements from nIndex (clamped to the end); an index outside the array does nothing.
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        if (!Valid(nIndex) || nCount <= 0)
            return;
        size_t count = std::min(static_cast<size_t>(nCount), m_data.size() - Index(nIndex));
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + static_cast<INT_PTR>(count));
    }

    // Standard iteration, for range-for.
    typename std::vector<TYPE>::iterator begin() { return m_data.begin(); }
    typename std::vector<TYPE>::iterator end() { return m_data.end(); }
    typename std::vector<TYPE>::const_iterator begin() const { return m_data.begin(); }
    typename std::vector<TYPE>::const_iterator end() const { return m_data.end(); }

private:
    bool Valid(INT_PTR nIndex) const { return nIndex >= 0 && Index(nIndex) < m_data.size(); }
    static size_t Index(INT_PTR nIndex) { return static_cast<size_t>(nIndex); }
    static const TYPE& DefaultElement()
    {
        static const TYPE empty{};
        return empty;
    }

    std::vector<TYPE> m_data;
};

class CStringArray : public CArray<CString, const CString&> {
public:
    using CArray::CArray;
};

class CByteArray : public CArray<BYTE, BYTE> {
public:
    using CArray::CArray;
};

class CWordArray : public CArray<WORD, WORD> {
public:
    using CArray::CArray;
};

class CDWordArray : public CArray<DWORD, DWORD> {
public:
    using CArray::CArray;
};

class CUIntArray : public CArray<UINT, UINT> {
public:
    using CArray::CArray;
};

// Arrays of pointers; they never own what they point to.
class CPtrArray : public CArray<void*, void*> {
public:
    using CArray::CArray;
};

class CObArray : public CArray<CObject*, CObject*> {
public:
    using CArray::CArray;
};

// A pointer array whose elements are TYPE (a pointer type), over CPtrArray or CObArray.
template <class BASE_CLASS, class TYPE> class CTypedPtrArray : public BASE_CLASS {
public:
    TYPE GetAt(INT_PTR nIndex) const { return static_cast<TYPE>(BASE_CLASS::GetAt(nIndex)); }
    TYPE& ElementAt(INT_PTR nIndex) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(nIndex)); }
    void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
    void SetAtGrow(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAtGrow(nIndex, ptr); }
    INT_PTR Add(TYPE ptr) { return BASE_CLASS::Add(ptr); }
    INT_PTR Append(const CTypedPtrArray& src) { return BASE_CLASS::Append(src); }
    void Copy(const CTypedPtrArray& src) { BASE_CLASS::Copy(src); }
    void InsertAt(INT_PTR nIndex, TYPE ptr, INT_PTR nCount = 1) { BASE_CLASS::InsertAt(nIndex, ptr, nCount); }
    void InsertAt(INT_PTR nStartIndex, CTypedPtrArray* pNewArray) { BASE_CLASS::InsertAt(nStartIndex, pNewArray); }
    TYPE* GetData() { return reinterpret_cast<TYPE*>(BASE_CLASS::GetData()); }
    const TYPE* GetData() const { return reinterpret_cast<const TYPE*>(BASE_CLASS::GetData()); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
    TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
};
