/*
 * Builds the bytes of an XSETTINGS property value in memory, in either byte order. Each setter
 * appends one complete setting to a shared body and counts it; finished() then puts the head in
 * front. Settings therefore appear in call order, and finished() can be called again after more
 * are added.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>

// Writes an _XSETTINGS_SETTINGS value as a settings daemon does.
class XSettingsBlob
{
public:
    explicit XSettingsBlob(bool bigEndian)
        : m_bigEndian(bigEndian)
    { }

    void integer(const char *name, quint32 value)
    {
        header(0, name);
        card32(value);
    }
    void color(const char *name)
    {
        header(2, name);
        // Eight equal bytes read the same in either byte order, so nothing is swapped here.
        m_body.append(8, '\x7f');
    }
    void string(const char *name, const QByteArray &value)
    {
        header(1, name);
        // The length announced is that of the text alone, without its padding.
        card32(quint32(value.size()));
        padded(value);
    }

    // The whole value; `claimed` overrides the number of settings it announces.
    QByteArray finished(int claimed = -1) const
    {
        QByteArray value;
        value.append(char(m_bigEndian ? 1 : 0));
        value.append(3, '\0');
        // A second blob serves as a buffer, so the head's numbers get the same byte order.
        XSettingsBlob head(m_bigEndian);
        head.card32(7);
        head.card32(quint32(claimed >= 0 ? claimed : m_count));
        return value + head.m_body + m_body;
    }

private:
    void header(char type, const QByteArray &name)
    {
        ++m_count;
        m_body.append(type);
        m_body.append('\0');
        uchar length[2];
        if (m_bigEndian)
            qToBigEndian(quint16(name.size()), length);
        else
            qToLittleEndian(quint16(name.size()), length);
        m_body.append(reinterpret_cast<const char *>(length), 2);
        padded(name);
        card32(3);
    }
    void card32(quint32 value)
    {
        uchar bytes[4];
        if (m_bigEndian)
            qToBigEndian(value, bytes);
        else
            qToLittleEndian(value, bytes);
        m_body.append(reinterpret_cast<const char *>(bytes), 4);
    }
    void padded(const QByteArray &bytes)
    {
        m_body.append(bytes);
        // The outer remainder turns a padding of 4 into 0: 13 bytes get 3 zeros, 12 get none.
        m_body.append((4 - bytes.size() % 4) % 4, '\0');
    }

    bool m_bigEndian;
    QByteArray m_body;
    int m_count = 0;
};
