// CSmartPtr: a reference-counted holder of one heap object, shared by the
// blobs that share an image. The count is not atomic: holders stay on the
// thread of one recognition run.
#pragma once

template <class T>
class CSmartPtr {
 public:
  // Holds p with a count of 1.
  explicit CSmartPtr(T* p) : m_ptr(p), m_count(1) {}
  CSmartPtr(const CSmartPtr&) = delete;
  CSmartPtr& operator=(const CSmartPtr&) = delete;

  T* Get() const { return m_ptr; }
  int GetRefCount() const { return m_count; }
  void IncRefCount() { ++m_count; }
  // Lowers the count; at 0 deletes the object and this holder.
  void DecRefCount() {
    if (--m_count > 0) return;
    delete m_ptr;
    delete this;
  }

 private:
  ~CSmartPtr() = default;
  T* m_ptr;
  int m_count;
};
