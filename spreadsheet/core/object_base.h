#pragma once
// The two roots of the library's classes and the disposal helpers.
//
// A TDedoDivObject is owned and freed explicitly by its owner (through
// std::unique_ptr or an owning container); a TRefCountObject lives behind
// interfaces and is shared through std::shared_ptr.

#include <cstdint>
#include <memory>

namespace dedodiv {

class TDedoDivObject {
 public:
  TDedoDivObject() = default;
  virtual ~TDedoDivObject() = default;

  // Identity unless a class defines value equality.
  virtual bool Equals(const TDedoDivObject* other) const { return this == other; }
  virtual int32_t GetHashCode() const;
  virtual const char* ClassName() const noexcept { return "TDedoDivObject"; }

  // True when both are absent, false when only one is, else a->Equals(b).
  static bool EqualsObj(const TDedoDivObject* a, const TDedoDivObject* b);
  template <class A, class B>
  static bool EqualsObj(const std::shared_ptr<A>& a, const std::shared_ptr<B>& b) {
    return EqualsObj(dynamic_cast<const TDedoDivObject*>(a.get()), dynamic_cast<const TDedoDivObject*>(b.get()));
  }

 protected:
  TDedoDivObject(const TDedoDivObject&) = default;
  TDedoDivObject& operator=(const TDedoDivObject&) = default;
};

class TRefCountObject : public std::enable_shared_from_this<TRefCountObject> {
 public:
  TRefCountObject() = default;
  virtual ~TRefCountObject() = default;
  TRefCountObject(const TRefCountObject&) = delete;
  TRefCountObject& operator=(const TRefCountObject&) = delete;

  virtual bool Equals(const TRefCountObject* other) const { return this == other; }
  virtual int32_t GetHashCode() const;
  virtual const char* ClassName() const noexcept { return "TRefCountObject"; }
};

// Base of the library's event argument objects.
class EventArgs : public TDedoDivObject {
 public:
  const char* ClassName() const noexcept override { return "EventArgs"; }
};

// Clears the reference first, then frees the object it held.
template <class T>
void FreeObj(T*& obj) {
  T* held = obj;
  obj = nullptr;
  delete held;
}

template <class T>
void FreeObj(std::unique_ptr<T>& obj) {
  std::unique_ptr<T> held = std::move(obj);
  held.reset();
}

// Frees the object; the caller's reference is left as it is.
template <class T>
void TrueFree(T* obj) {
  delete obj;
}

// Frees target, moves source into it and clears source.
template <class T>
void SwapNil(T*& target, T*& source) {
  if (target == source) {  // the same object must not be freed from under itself
    source = nullptr;
    return;
  }
  T* old = target;
  target = source;
  source = nullptr;
  delete old;
}

template <class T>
void SwapNil(std::unique_ptr<T>& target, std::unique_ptr<T>& source) {
  target = std::move(source);
  source.reset();
}

}  // namespace dedodiv
