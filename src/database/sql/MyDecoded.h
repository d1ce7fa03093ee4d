#pragma once

#include <QString>

#include <memory>
#include <optional>

// A row's record decoded from its data text: decoded on the first read and kept; set directly
// by an update that stores a record. A decoder that gives nothing is asked again next time.
//
// The record is kept out of line and shared by copies of the row, so rows stay small to copy
// and move (a list of thousands is read at once); it is never changed in place, only replaced.
template <typename T>
class MyDecoded {
public:
    template <typename Decode>
    const std::optional<T> &get(const std::optional<QString> &text, Decode decode) const
    {
        if (!m_value && text) {
            std::optional<T> value = decode(*text);
            if (value)
                m_value = std::make_shared<const std::optional<T>>(std::move(value));
        }
        return m_value ? *m_value : none();
    }
    void set(T value) { m_value = std::make_shared<const std::optional<T>>(std::move(value)); }
    void reset() { m_value.reset(); }

private:
    static const std::optional<T> &none()
    {
        static const std::optional<T> empty;
        return empty;
    }

    mutable std::shared_ptr<const std::optional<T>> m_value;
};
