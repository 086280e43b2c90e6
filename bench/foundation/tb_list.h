// The benchmark's container: an ordered, doubly linked list with an end sentinel.
// The list owns its nodes and the values in them; for a list of pointers it never
// deletes the objects pointed to.
#pragma once

#include "foundation/tb_string.h"

template <class T>
class tbList {
public:
    struct Node {
        Node* next;
        Node* prev;
        T elem;
    };

    class iterator {
    public:
        iterator(Node* n = nullptr) : m_node(n) {}
        T& operator*() const { return m_node->elem; }
        T* operator->() const { return &m_node->elem; }
        iterator& operator++() { m_node = m_node->next; return *this; }
        iterator operator++(int) { iterator old = *this; m_node = m_node->next; return old; }
        iterator& operator--() { m_node = m_node->prev; return *this; }
        bool operator==(const iterator& o) const { return m_node == o.m_node; }
        bool operator!=(const iterator& o) const { return m_node != o.m_node; }
        Node* node() const { return m_node; }
    private:
        Node* m_node;
    };

    tbList() : m_head(nullptr), m_end(nullptr)
    {
        m_end = new Node{nullptr, nullptr, T()};
        m_head = m_end;
    }

    virtual ~tbList()
    {
        clear();
        delete m_end;
    }

    tbList(const tbList&) = delete;
    tbList& operator=(const tbList&) = delete;

    iterator begin() const { return iterator(m_head); }
    iterator end() const { return iterator(m_end); }
    bool empty() const { return m_head == m_end; }

    int size() const
    {
        int n = 0;
        for (Node* p = m_head; p != m_end; p = p->next)
            ++n;
        return n;
    }

    // Links a copy of `value` in front of `pos`; returns its position.
    iterator insert(iterator pos, const T& value)
    {
        Node* at = pos.node();
        Node* n = new Node{at, at->prev, value};
        if (at->prev)
            at->prev->next = n;
        else
            m_head = n;
        at->prev = n;
        return iterator(n);
    }

    iterator push_back(const T& value) { return insert(end(), value); }
    iterator push_front(const T& value) { return insert(begin(), value); }

    T& front() const { return m_head->elem; }
    T& back() const { return m_end->prev->elem; }

    // Unlinks and deletes the node at `pos`; returns the position that followed it.
    iterator erase(iterator pos)
    {
        Node* n = pos.node();
        if (n == nullptr || n == m_end)
            return end();
        Node* next = n->next;
        if (n->prev)
            n->prev->next = next;
        else
            m_head = next;
        next->prev = n->prev;
        delete n;
        return iterator(next);
    }

    void clear()
    {
        while (m_head != m_end)
            erase(begin());
    }

    // Exchanges the two lists' nodes without moving any.
    void swap(tbList& other)
    {
        Node* h = m_head; m_head = other.m_head; other.m_head = h;
        Node* e = m_end; m_end = other.m_end; other.m_end = e;
    }

    // Stable merge of two lists ordered by `less`; `other` is empty afterwards and an
    // element of this list stays in front of an equal element of `other`.
    template <class Less>
    void merge(tbList& other, Less less)
    {
        if (&other == this)
            return;
        iterator c = begin();
        while (c != end() && !other.empty()) {
            if (less(other.front(), *c)) {
                insert(c, other.front());
                other.erase(other.begin());
            } else {
                ++c;
            }
        }
        while (!other.empty()) {
            push_back(other.front());
            other.erase(other.begin());
        }
    }

    Node* m_head;
    Node* m_end;
};

class tbStringList : public tbList<tbString> {
public:
    ~tbStringList() override {}
};
