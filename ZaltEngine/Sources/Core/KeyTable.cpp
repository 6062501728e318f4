#include "Core/KeyTable.h"

#include "ZaltEngine/Dictionary.h"

#include <algorithm>
#include <bit>
#include <type_traits>

namespace zalt {

KeyTable::KeyTable() : m_store(new KeyStore(Dictionary::nextSerial()))
{
}

void KeyTable::clear()
{
    m_store = new KeyStore(Dictionary::nextSerial());
    m_index.clear();
}

int32_t KeyTable::intern(QStringView key)
{
    return internText(key, Dictionary::hashOf(key));
}

int32_t KeyTable::intern(const QString &key)
{
    return internText(key, Dictionary::hashOf(key));
}

int32_t KeyTable::intern(QStringView key, uint32_t hash)
{
    return internText(key, hash);
}

template <typename Text> int32_t KeyTable::internText(const Text &key, uint32_t hash)
{
    if (!m_index.empty()) {
        const size_t mask = m_index.size() - 1;
        for (size_t position = hash & mask; m_index[position] >= 0; position = (position + 1) & mask) {
            const KeyStore::Key &candidate = m_store->keys[static_cast<size_t>(m_index[position])];
            if (candidate.hash == hash && QStringView(candidate.text) == QStringView(key))
                return m_index[position];
        }
    }
    std::deque<KeyStore::Key> &keys = m_store->keys;
    const int32_t id = static_cast<int32_t>(keys.size());
    if constexpr (std::is_same_v<Text, QString>)
        keys.push_back(KeyStore::Key{key, hash});
    else
        keys.push_back(KeyStore::Key{key.toString(), hash});
    if (keys.size() * 2 > m_index.size()) {
        m_index.assign(std::max<size_t>(16, std::bit_ceil(keys.size() * 4)), -1);
        for (int32_t each = 0; each <= id; ++each)
            place(each);
    } else {
        place(id);
    }
    return id;
}

void KeyTable::place(int32_t id)
{
    const size_t mask = m_index.size() - 1;
    size_t position = m_store->keys[static_cast<size_t>(id)].hash & mask;
    while (m_index[position] >= 0)
        position = (position + 1) & mask;
    m_index[position] = id;
}

} // namespace zalt
