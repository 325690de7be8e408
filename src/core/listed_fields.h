// A plain value whose fields are listed once, the way core/messages.h lists the messages: a list
// macro LIST(X) calls X(type, name, initial value) for every field in order, and
// DEMO_LISTED_FIELDS(LIST) inside a struct declares those members with their initial values and
// ForEachField, which hands every field and its name to a visitor in the list's order. What is
// written from the list (the state dump, its comparison, the tests that perturb each field) sees
// a new field without another edit. A type with commas is named by an alias first; an initial
// value may hold commas. It does NOT list anything kept outside the macro's list.
#pragma once

#define DEMO_LISTED_MEMBER(type, name, ...) type name = __VA_ARGS__;
#define DEMO_LISTED_VISIT(type, name, ...) visit(#name, name);

#define DEMO_LISTED_FIELDS(LIST)                                                    \
  LIST(DEMO_LISTED_MEMBER)                                                          \
  using ListedFields = void; /* marks the type for the generic dump */             \
  template <typename Visit>                                                         \
  void ForEachField(Visit&& visit) {                                                \
    LIST(DEMO_LISTED_VISIT)                                                         \
  }                                                                                 \
  template <typename Visit>                                                         \
  void ForEachField(Visit&& visit) const {                                          \
    LIST(DEMO_LISTED_VISIT)                                                         \
  }
