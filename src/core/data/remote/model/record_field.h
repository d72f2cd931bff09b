#pragma once

// Field declarations of the service records. Every record is an immutable value: its fields are
// private, set only by its reader, and read through const accessors.
//
// VELMORA_PROPERTY also makes the field a read-only property of the record's Q_GADGET, so QML can
// read it (`post.faTitle`). VELMORA_FIELD is for fields that only C++ reads (lists, optionals and
// nested records that a view model turns into its own shape).
// Types with commas in them need an alias first.

#define VELMORA_PROPERTY(Type, name)                                                                \
    Q_PROPERTY(Type name READ name CONSTANT)                                                        \
public:                                                                                             \
    const Type &name() const noexcept { return m_##name; }                                          \
                                                                                                    \
private:                                                                                            \
    Type m_##name{};

#define VELMORA_FIELD(Type, name)                                                                   \
public:                                                                                             \
    const Type &name() const noexcept { return m_##name; }                                          \
                                                                                                    \
private:                                                                                            \
    Type m_##name{};
