#pragma once

#include <memory>
#include <string>
#include <vector>

namespace selvane {

enum class TOperation { opInsert, opRemove };

// Named object in an ownership tree. An owner destroys what it owns (last added first), and
// the components of one owner are told when one of them is added or removed, so that a
// component holding a reference to a sibling can drop it in time.
class TComponent {
 public:
  TComponent() = default;
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  TComponent* Owner() const { return owner_; }

  // Takes ownership and returns the component for further use.
  template <class T>
  T& InsertComponent(std::unique_ptr<T> component) {
    T& ref = *component;
    Adopt(std::unique_ptr<TComponent>(std::move(component)));
    return ref;
  }
  template <class T, class... Args>
  T& CreateOwned(Args&&... args) {
    return InsertComponent(std::make_unique<T>(std::forward<Args>(args)...));
  }
  // Hands an owned component back to the caller; nullptr when it is not owned here.
  std::unique_ptr<TComponent> RemoveComponent(TComponent& component);

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent& Components(int index) const {
    return *components_.at(static_cast<std::size_t>(index));
  }
  TComponent* FindComponent(const std::string& name) const;

  // Destroys the owned components now. A derived class calls it first in its destructor when
  // what it owns must still see it whole (C++ has already unwound the derived part by the
  // time the base destructor runs).
  void DestroyComponents();

  // Asks to be told (opRemove) when `other` is destroyed although neither owns the other.
  void FreeNotification(TComponent& other);
  void RemoveFreeNotification(TComponent& other);

 protected:
  virtual void Notification(TComponent& component, TOperation operation);

 private:
  void Adopt(std::unique_ptr<TComponent> component);
  void NotifySiblings(TComponent& component, TOperation operation);

  std::string name_;
  TComponent* owner_ = nullptr;  // not owning: the owner outlives what it owns
  std::vector<std::unique_ptr<TComponent>> components_;
  std::vector<TComponent*> free_notifies_;  // not owning: unlinked on either side's death
};

}  // namespace selvane
