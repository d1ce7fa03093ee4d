#pragma once

#include <QString>

#include <optional>

// A row's record decoded from its data text: decoded on the first read and kept; set directly
// by an update that stores a record. A decoder that gives nothing is asked again next time.
template <typename T>
class MyDecoded {
public:
    template <typename Decode>
    const std::optional<T> &get(const std::optional<QString> &text, Decode decode) const
    {
        if (!m_value && text)
            m_value = decode(*text);
        return m_value;
    }
    void set(T value) { m_value = std::move(value); }
    void reset() { m_value.reset(); }

private:
    mutable std::optional<T> m_value;
};
